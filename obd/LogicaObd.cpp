/*
 * Works out what the OBD pages show and write, as free functions that take block values, table
 * strings or text lines and return plain results, without touching a window or keeping state.
 * Table strings are unpacked into signed cells, from which come the sample statistics, the
 * suggestions and the row averages that the bar geometry turns into positions and colours. Other
 * functions translate between block bits and list indices, or parse lists separated by vertical
 * bars.
 */
#include "obd/LogicaObd.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ecu/ModKvr.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace obd {

namespace {

// A missing entry reads as 0, so a short block looks like one full of zeros. Where that difference
// matters, callers also test the size.
int32_t valoreIn(const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : 0; }

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values that are not finite or
// do not fit 32 bits give 0, as casting them would be undefined.
int32_t clng(double x) {
  if (!std::isfinite(x)) return 0;
  const double r = gui::roundHalfEven(x);
  if (r > 2147483647.0 || r < -2147483648.0) return 0;
  return static_cast<int32_t>(r);
}

// Empty fields are kept, so positions stay meaningful: "a||b" gives three fields and an empty line
// gives one.
std::vector<std::string> dividi(const std::string& riga) {
  std::vector<std::string> out;
  size_t inizio = 0;
  for (;;) {
    const size_t p = riga.find('|', inizio);
    if (p == std::string::npos) {
      out.push_back(riga.substr(inizio));
      return out;
    }
    out.push_back(riga.substr(inizio, p - inizio));
    inizio = p + 1;
  }
}

std::string senzaFineRiga(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

}  // namespace

// Bit 8 alone gives 2; bits 8 and 4 together give 1 or 3, depending on the low bit of v50. Bit 4
// without bit 8 matches no mode and stays -1.
int IndiceModoAdattamento(int32_t x, int32_t v50) {
  int indice = -1;
  const bool b8 = (x & 0x08) != 0, b4 = (x & 0x04) != 0;
  if (!b8 && !b4) indice = 0;
  if (b8 && !b4) indice = 2;
  if (b8 && b4) indice = (v50 & 0x01) ? 1 : 3;
  return indice;
}

// The inverse of IndiceModoAdattamento: mode 2 sets bit 8, mode 3 adds bit 4, and mode 1 also sets
// value 50. Mode 0, or modificato false, clears all three. Bit 32 is cleared in every case.
ModificheModo ModificheAdattamento(bool modificato, int L, int32_t valore51, int32_t valore49) {
  ModificheModo m;
  m.blocco3 = {ParametroScrittura{valore51, 51, 0}, ParametroScrittura{valore49, 49, 0},
               ParametroScrittura{modificato && L == 1 ? 1 : 0, 50, 1}};
  m.blocco2 = {ParametroScrittura{modificato && (L == 3 || L == 1) ? 1 : 0, 2, 4}, ParametroScrittura{0, 2, 32},
               ParametroScrittura{modificato && (L == 3 || L == 2 || L == 1) ? 1 : 0, 2, 8}};
  return m;
}

TipoCancellazione StatoCancellazione(bool cancErrSel, int32_t v25, int32_t v84, int32_t b20v0) {
  // The flags are packed into one number: 1 for v25, 2 for the top bit of v84, then 4 and 8 for
  // bits 0 and 3 of b20v0. With v25 = 1 and b20v0 = 1, b is 5 and the type is 2. Only 12 to 15,
  // with both b20v0 bits set, reach the default.
  int b = (v25 == 1 ? 1 : 0) + ((v84 & 0x80) ? 2 : 0);
  if (cancErrSel) {
    if (b20v0 & 0x01) b += 4;
    if (b20v0 & 0x08) b += 8;
    switch (b) {
      case 0:
      case 1: return {0, false};
      case 2:
      case 3:
      case 6:
      case 10: return {0, true};
      case 4:
      case 5:
      case 7: return {2, true};
      case 8:
      case 9:
      case 11: return {1, true};
      default: return {-1, true};
    }
  }
  switch (b) {
    case 0: return {0, false};
    case 2: return {0, true};
    default: return {1, true};
  }
}

// Must mirror StatoCancellazione, which reads bit 8 back as type 1 and bit 1 as type 2.
int32_t ValoreTipoCancellazione(int indice) { return indice == 1 ? 8 : indice == 2 ? 1 : 0; }

// The tests run in order and the first that applies decides colour and text; if the opening
// condition fails, the defaults of StatoMil are returned. Colours are in BGR order, so 0xFF is
// red.
StatoMil CalcolaStatoMil(const ImmagineMil& m) {
  StatoMil s;
  if (!(m.cancErrSel && (m.b2v2 & 0x04) && m.b12v0 > 0)) return s;
  const int32_t i0 = valoreIn(m.blocco21, 0), i1 = valoreIn(m.blocco21, 1);
  if (!(m.b20v0 & 0x01)) {
    s.colore = kGrigio;
    s.voce = 35;
  } else if (m.b2v1 != 3) {
    s.colore = 0xFF;
    s.voce = 34;
  } else if (!(i0 & 0x01)) {
    s.colore = 0xFF008F;
    s.voce = 35;
  } else if (i1 == 0) {
    s.colore = 0xFF00;
    s.voce = 47;
  } else {
    const bool ciano = (i0 & 0x02) && (i0 & 0x04);
    s.colore = ciano ? 0xFFFF00 : 0xFFFF;
    s.voce = ciano ? 37 : 36;
    s.conCodici = true;
    // Codes start at index 2 and i1 is their count, so i1 = 3 reads indices 2 to 4. The cap at 15
    // allows 14 codes at most, and the 64-bit sum cannot overflow for a huge count.
    const int64_t ultimo = std::min<int64_t>(static_cast<int64_t>(i1) + 1, 15);
    for (int64_t i = 2; i <= ultimo; ++i) {
      const int32_t v = valoreIn(m.blocco21, static_cast<size_t>(i));
      if (v > 0) s.codici.push_back(static_cast<uint16_t>(v & 0xFFFF));
    }
  }
  return s;
}

uint32_t ColoreSpiaChiave(const ImmagineMil& m) {
  const int32_t i0 = valoreIn(m.blocco21, 0);
  if (m.cancErrSel && (m.b2v2 & 0x04) && m.b12v0 > 0 && (m.b20v0 & 0x10) && (i0 & 0x02))
    return (i0 & 0x04) ? 0xFFFF00 : 0xFFFF;
  return kGrigio;
}

// Returns the slot to write, or -1 and a message number. Zero marks a free slot, so code 0 is
// refused. The whole list is searched for a duplicate before a free slot is taken, because a gap
// may come before the existing copy.
EsitoSlot AggiungiCodice(const std::vector<int32_t>& b20, bool valido, int32_t codice) {
  if (!valido || codice == 0) return {-1, 48};
  for (size_t i = 2; i <= 26; ++i)
    if (valoreIn(b20, i) == codice) return {-1, 49};
  for (size_t i = 2; i <= 26; ++i)
    if (i < b20.size() && b20[i] == 0) return {static_cast<int>(i), 0};
  return {-1, 50};
}

EsitoSlot TogliCodice(const std::vector<int32_t>& b20, bool selezione, bool valido, int32_t codice) {
  if (!selezione) return {-1, 53};
  if (!valido) return {-1, 52};
  for (size_t i = 2; i <= 26 && i < b20.size(); ++i)
    if (b20[i] == codice) return {static_cast<int>(i), 0};
  return {-1, 53};
}

std::vector<uint16_t> CodiciElencati(const std::vector<int32_t>& b20) {
  std::vector<uint16_t> out;
  for (size_t i = 2; i <= 26 && i < b20.size(); ++i)
    if (b20[i] > 0) out.push_back(static_cast<uint16_t>(b20[i] & 0xFFFF));
  return out;
}

// Cells follow a 6-byte header, eight to a row, as signed bytes: 200 reads as -56. Positions
// outside the grid or the string read as 0.
int CellaTabella(const std::string& t, int r, int c) {
  const size_t pos = 6 + 8 * static_cast<size_t>(r) + static_cast<size_t>(c);
  if (r < 0 || r > 14 || c < 0 || c > 7 || pos >= t.size()) return 0;
  const int b = static_cast<uint8_t>(t[pos]);
  return b > 127 ? b - 256 : b;
}

std::array<int, 120> CelleTabella(const std::string& t) {
  std::array<int, 120> out{};
  for (int r = 0; r < 15; ++r)
    for (int c = 0; c < 8; ++c) out[static_cast<size_t>(8 * r + c)] = CellaTabella(t, r, c);
  return out;
}

StatisticheCampioni Statistiche(const std::string& t) {
  StatisticheCampioni s;
  for (int v : CelleTabella(t)) {
    // Zero means no sample, so it affects neither the extremes nor the count.
    if (v == 0) continue;
    s.massimo = std::max(s.massimo, v);
    s.minimo = std::min(s.minimo, v);
    ++s.conteggio;
  }
  return s;
}

// Half the spread plus one: extremes 10 and -5 give 8.5, which rounds to the even 8.
int32_t SuggerimentoDifferenza(const StatisticheCampioni& s) {
  return clng((s.massimo - s.minimo) / 2.0 + 1);
}

// The middle of the range: for 10 and -5, -5 + 8 = 3, as 7.5 rounds to 8.
int32_t SuggerimentoTarget(const StatisticheCampioni& s) { return s.minimo + clng((s.massimo - s.minimo) / 2.0); }

// Empty cells count as zeros in the mean: 3, 4 and 0 give 2.3. The sum is limited to the eight
// real columns, but the divisor is the band width as passed.
float MediaRiga(const std::array<int, 120>& celle, int r, int primo, int fine) {
  if (fine <= primo || r < 0 || r > 14) return 0.0f;
  int somma = 0;
  for (int c = std::max(primo, 0); c < std::min(fine, 8); ++c) somma += celle[static_cast<size_t>(8 * r + c)];
  return static_cast<float>(gui::roundHalfEven(static_cast<double>(somma) / (fine - primo), 1));
}

std::string EtichettaMedia(float media, const std::string& separatore) {
  const QString n = gui::numberToText(media, QString::fromStdString(separatore), gui::Precision::Single);
  return (media >= 0 ? "+" : "") + n.toStdString();
}

Barra GeometriaBarra(float media, int32_t limite, double refLeft, double refWidth) {
  Barra b;
  double m = media;
  if (m > limite) m = limite;
  if (m < -limite) m = -limite;
  // Without a positive limit there is no scale to divide by, so the bar stays at the centre line.
  if (limite <= 0) {
    b.left = gui::roundHalfEven(refLeft) + gui::roundHalfEven(refWidth / 2);
    return b;
  }
  const double scala = refWidth / (2.0 * limite);
  const double centro = gui::roundHalfEven(refLeft) + gui::roundHalfEven(refWidth / 2);
  // With mean 5, limit 10, left 180 and width 780, the bar starts at 570, is 195 wide and has
  // strength 128. Positive means lower the red byte, from yellow towards green; negative ones
  // lower the green byte, towards red, and grow leftwards.
  const int forza = std::clamp(clng(std::fabs(m) * 255 / limite), 0, 255);
  b.width = std::fabs(m) * scala;
  if (m < 0) {
    b.colore = 0xFFFFu - static_cast<uint32_t>(forza) * 256u;
    b.left = centro - b.width;
  } else {
    b.colore = 0xFFFFu - static_cast<uint32_t>(forza);
    b.left = centro;
  }
  return b;
}

// Rounded to whole hundreds: column 4 gives 5 * 512 = 2560, shown as 2600.
std::string EtichettaRpm(int colonna) {
  const int32_t v = clng((colonna + 1) * 512 / 100.0) * 100;
  return std::to_string(v) + " (RPM)";
}

// The outer bands are open-ended, so a column below 0 belongs to the first and one above 7 to the
// last.
bool BandaCorrente(int primo, int fine, int k) {
  if (primo == 0) return k < fine;
  if (fine >= 8) return k >= primo;
  return k >= primo && k < fine;
}

std::string TestoCollegamento(const std::vector<int32_t>& b12) {
  char adr[16];
  std::string s = "NUM ECU: " + std::to_string(valoreIn(b12, 0)) + "\r\nINIT: " +
                  ModEvoObd::NomeProtocollo(static_cast<uint8_t>(valoreIn(b12, 1) & 0xFF)) + "\r\nADR: ";
  for (size_t i = 14; i <= 17; ++i) {
    std::snprintf(adr, sizeof adr, "%02X", static_cast<unsigned>(valoreIn(b12, i)) & 0xFFu);
    s += adr;
  }
  return s;
}

// The lowest of the five bits wins: 0x06 gives 2. With none of them set the result is 6.
int StatoPid03(int32_t st) {
  for (int d = 0; d < 5; ++d)
    if (st & (1 << d)) return d + 1;
  return 6;
}

// Raw 128 is 0 %, 0 is -100 % and 255 is 99.2 %.
std::string TestoTrim(int32_t grezzo, const std::string& separatore) {
  const float v = static_cast<float>(grezzo) / 128.0f * 100.0f - 100.0f;
  const float r = static_cast<float>(gui::roundHalfEven(v, 1));
  return gui::numberToText(r, QString::fromStdString(separatore), gui::Precision::Single).toStdString();
}

int MediaObd(int32_t v) { return v < 128 ? v : (256 - v) * -1; }

// Screen y grows downwards, so a positive mean moves the marker up. With top 100, height 200,
// marker height 10, limit 10 and mean 5, y is 150 - 5 = 145. The result is then kept inside the
// scale.
int32_t TopPuntoMedia(double top, double h, double ph, int32_t limite, int media) {
  const double s = limite != 0 ? h / (limite * 2.0) : 0.0;
  int32_t y = clng(top + static_cast<double>(gui::intDiv(clng(h), 2)) - s * media) -
              static_cast<int32_t>(gui::intDiv(clng(ph), 2));
  if (y < top) y = clng(top);
  else if (y > top + h - ph) y = clng(top + h - ph);
  return y;
}

FinestraTarget CalcolaFinestraTarget(double top, double h, uint8_t b13, int32_t limite, int32_t minDiff) {
  FinestraTarget f;
  f.target = b13 >= 128 ? -(256 - b13) : b13;
  f.basso = f.target - limite;
  f.alto = f.target + limite;
  const double s = limite != 0 ? h / (limite * 2.0) : 0.0;
  // Capping the half-width at the limit keeps the window no taller than the scale. It is always
  // centred; only the three numbers follow the target.
  const int32_t w = minDiff > limite ? limite : minDiff;
  f.height = clng(s * (w * 2.0));
  f.top = clng(top + static_cast<double>(gui::intDiv(clng(h), 2)) - static_cast<double>(gui::intDiv(f.height, 2)));
  return f;
}

std::array<RegioneCarico, 3> RegioniCarico(uint8_t b2, uint8_t b3, double gTop, double gHeight, double r0,
                                           double r1) {
  // With b2 = 10 and b3 = 15, L is 6 and M is 10 - 6 = 4. For r1 = 200 the first two heights are
  // 1170 and 770, each 30 short to leave a gap. If b3 is below b2 the middle region shrinks to
  // zero, and nothing extends past fondo.
  const int L = static_cast<int>(std::trunc(b2 / 23.0 * 16));
  const int M = static_cast<int>(std::trunc(b3 / 23.0 * 16)) - L;
  std::array<RegioneCarico, 3> out{};
  const double fondo = gTop + gHeight;
  out[0].top = gTop + r0;
  out[0].height = std::max(0.0, r1 * L - 30);
  out[1].top = std::min(fondo, out[0].top + out[0].height + 30);
  out[1].height = std::max(0.0, std::min(r1 * M - 30, fondo - out[1].top));
  out[2].top = std::min(fondo, out[1].top + out[1].height + 30);
  out[2].height = std::max(0.0, fondo - out[2].top);
  out[0].height = std::min(out[0].height, std::max(0.0, fondo - out[0].top));
  return out;
}

int DimensioneFontMappetta(double w) {
  if (w >= 19000) return 12;
  if (w >= 17626) return 11;
  if (w >= 15766) return 10;
  return 9;
}

// The last occurrence of the key wins, as the loop goes on after a match. A key on the final line
// gives an empty list, an absent key gives no value.
std::optional<std::vector<std::string>> ListaChiave(const std::vector<std::string>& righe, const std::string& chiave) {
  std::optional<std::vector<std::string>> out;
  for (size_t i = 0; i < righe.size(); ++i) {
    if (senzaFineRiga(righe[i]) != chiave) continue;
    if (i + 1 < righe.size()) out = dividi(senzaFineRiga(righe[i + 1]));
    else out = std::vector<std::string>{};
  }
  return out;
}

std::optional<double> NumeroVoce(const std::string& testo) {
  return gui::parseListNumber(QString::fromStdString(testo).trimmed());
}

std::vector<ProtocolloObd> LeggiProtocolli(const std::vector<std::string>& righe) {
  std::vector<ProtocolloObd> out;
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (senzaFineRiga(righe[i]) != "[init obd]") continue;
    const auto voci = dividi(senzaFineRiga(righe[i + 1]));
    for (size_t k = 0; k + 1 < voci.size(); k += 2) {
      const auto n = NumeroVoce(voci[k + 1]);
      // A bad number ends the list but keeps the pairs before it: "A|1|B|x|C|3" yields only A. The
      // range test comes before the cast to 32 bits.
      if (!n || *n != std::trunc(*n) || std::fabs(*n) > 2147483647.0) break;
      out.push_back({voci[k], static_cast<int32_t>(*n)});
    }
    break;
  }
  // The result is never empty, so there is an entry to offer even without a usable section.
  if (out.empty()) out.push_back({"GENERIC", 1});
  return out;
}

int PrimaVoceAlmeno(const std::vector<double>& numeri, double valore, int da) {
  for (size_t i = static_cast<size_t>(std::max(da, 0)); i < numeri.size(); ++i)
    if (numeri[i] >= valore) return static_cast<int>(i);
  return -1;
}

}  // namespace obd
