/*
 * Holds the arithmetic that carries the compensation tables between block values, cell texts and
 * write frames. Each descriptor from Tabelle() names its block, its command and its unit, and the
 * unit selects the scale, limits and steps used elsewhere. For a write, CopiaDaCelle lays the cell
 * texts over a copy of the block's image and TramaScrittura codes that copy. Cell edits work on
 * integers in computing units, thousandths for pressures and times, until TestoCella turns them
 * back into text. Nothing is kept between calls; the decimal separator is read from ModMain.
 */
#include "maps/compensation/TabelleCompensazione.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "gui/Rounding.h"

namespace maps::compensa {

namespace {

// The shortest decimal form of a number, with the user's separator.
std::string testoNumero(double v) {
  if (v == 0) v = 0;  // no "-0"
  // Twelve significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3.
  QString s = QString::number(v, 'g', 12);
  s.replace(QLatin1Char('.'), QString::fromStdString(ModMain::SeparatoreDecimale));
  return s.toStdString();
}

double numero(const std::string& testo) {
  double v = 0;
  return ModGlobFunct::NumeroLista(testo, v) ? v : 0.0;
}

int32_t intero(double v) {
  const double r = gui::roundHalfEven(v);
  // NaN and infinities become 0, and the clamp comes before the cast because converting an
  // out-of-range double to int32_t is undefined.
  if (!std::isfinite(r)) return 0;
  return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// The fields of the line after the first line equal to `sezione`; false
// when the section or its lines are missing or a field is no number.
bool campiDopo(const std::vector<std::string>& righe, const std::string& sezione, size_t quale,
               std::vector<double>& campi) {
  for (size_t i = 0; i < righe.size(); ++i) {
    if (ModGlobFunct::Trim(righe[i]) != sezione) continue;
    // `quale` counts lines down from the header. Only the first matching header is tried; a later
    // duplicate is not looked at.
    if (i + quale >= righe.size()) return false;
    campi.clear();
    for (const std::string& c : ModGlobFunct::Dividi(righe[i + quale], '|')) {
      double v = 0;
      // One bad field fails the whole line and may leave `campi` partly filled, so its content
      // counts only after true.
      if (!ModGlobFunct::NumeroLista(c, v)) return false;
      campi.push_back(v);
    }
    return !campi.empty();
  }
  return false;
}

}  // namespace

const std::array<Tabella, 5>& Tabelle() {
  // Built once and kept for the program's life, so the pointers the two lookups return stay valid.
  static const std::array<Tabella, 5> t = {{
      {1, 8, "GrdTemp", "ChkGrdTemp", "PctGrdTemp", 0x3A, Unita::Temperatura},
      {2, 7, "GrdTempRid", "ChkGrdTempRid", "PctGrdTempRid", 0x39, Unita::Temperatura},
      {3, 9, "GrdPres", "ChkGrdPres", "PctGrdPres", 0x3B, Unita::Pressione},
      {4, 13, "GrdSmag", "ChkGrdSmag", "PctGrdSmag", 0x5E, Unita::Tempo},
      {5, 16, "GrdMultiAir", "ChkGrdMultiAir", "PctGrdMultiAir", 0x77, Unita::Pressione},
  }};
  return t;
}

const Tabella* TabellaDaSelettore(int32_t s) {
  for (const Tabella& t : Tabelle())
    if (t.selettore == s) return &t;
  return nullptr;
}

const Tabella* TabellaDaGriglia(const std::string& nome) {
  for (const Tabella& t : Tabelle())
    if (nome == t.griglia) return &t;
  return nullptr;
}

std::string TestoAsse(Unita u, int32_t valore) {
  if (u == Unita::Temperatura) return std::to_string(valore);
  // Two decimals drop the last digit: 1234 shows as 1.23, and ValoreAsse reads that back as 1230.
  return testoNumero(gui::roundHalfEven(valore / 1000.0, 2));
}

std::string TestoCorrezione(int32_t valore) { return std::to_string(valore); }

int32_t ValoreAsse(Unita u, const std::string& testo) {
  const double v = numero(testo);
  return intero(u == Unita::Temperatura ? v : v * 1000.0);
}

int32_t ValoreCorrezione(const std::string& testo) { return intero(numero(testo)); }

BloccoEcu CopiaDaCelle(const Tabella& t, const BloccoEcu& immagine, const CelleTabella& celle) {
  // Starting from the image keeps the coding definitions and each value the cells do not cover.
  BloccoEcu c = immagine;
  if (c.Valori.size() < 32) c.Valori.resize(32, 0);
  for (size_t k = 0; k < kPunti; ++k) {
    // Axis and correction alternate: point 0 fills values 0 and 1, point 14 fills 28 and 29.
    c.Valori[2 * k] = ValoreAsse(t.unita, celle.asse[k]);
    c.Valori[2 * k + 1] = ValoreCorrezione(celle.correzione[k]);
  }
  // The flag and the last value are found from the end: 30 and 31 in a block of 32.
  const size_t ultimo = c.Valori.size() - 1;
  c.Valori[ultimo - 1] = celle.abilitata ? 1 : 0;
  if (t.blocco == 8 || t.blocco == 7 || t.blocco == 16) c.Valori[ultimo] = c.Valori[ultimo - 1];
  if (t.blocco == 13 && celle.ritorno) c.Valori[ultimo] = *celle.ritorno;
  return c;
}

std::string TramaScrittura(const Tabella& t, const BloccoEcu& copia) {
  // A block whose definition does not code 32 values would make a frame
  // the ECU reads wrongly: none is built.
  if (copia.TipiVariabili.size() < 32 || copia.Posizioni.size() < copia.TipiVariabili.size() ||
      copia.Valori.size() < copia.TipiVariabili.size())
    return {};
  std::string enc;
  ModBlck::CodificaBlocco(enc, copia);
  const size_t atteso = (t.blocco == 8 || t.blocco == 7) ? 32 : 64;
  // An empty string means refusal, here for a coded length other than the block's 32 or 64 bytes.
  if (enc.size() != atteso) return {};
  return ModBlck::ComponiPacchetto(ModBlck::kStartRichiesta, ModBlck::kIndirizzoEcu, t.comando, enc);
}

TabellaPressione GeneraTabellaPressione(const std::vector<std::string>& righe, int32_t P) {
  TabellaPressione r;
  std::vector<double> f, q, g;
  if (!campiDopo(righe, "[Moltiplicatore Scala Pressioni]", 1, f)) {
    r.errore = "Error: \"[Moltiplicatore Scala Pressioni]\" not found!";
    return r;
  }
  if (f.size() < kPunti) {
    r.errore = "Error: \"[Moltiplicatore Scala Pressioni]\" has fewer than 15 factors.";
    return r;
  }
  if (!campiDopo(righe, "[Moltiplicatore Correzione]", 1, q) || !campiDopo(righe, "[Moltiplicatore Correzione]", 2, g)) {
    r.errore = "Error: \"[Moltiplicatore Correzione]\" not found!";
    return r;
  }
  // The gain is picked by the pressure's index, so each pressure needs one.
  if (g.size() < q.size()) {
    r.errore = "Error: \"[Moltiplicatore Correzione]\" has fewer gains than pressures.";
    return r;
  }
  size_t n = q.size();
  // The first listed pressure at or above P wins, not the nearest. With 1000, 1500, 2000 and P =
  // 1510, n is 2.
  for (size_t i = 0; i < q.size(); ++i)
    if (q[i] >= P) {
      n = i;
      break;
    }
  if (n == q.size()) {
    r.errore = "Error: \"[Moltiplicatore Correzione]\" lists no pressure at or above " + std::to_string(P) + " mbar.";
    return r;
  }
  for (size_t k = 0; k < kPunti; ++k) {
    // Factors are thousandths of P. With P = 1510, factor 800 gives 1208: axis 1.21, distance
    // -302, and a gain of 1000 makes the correction -3.
    const double punto = f[k] * P / 1000.0;
    r.asse[k] = testoNumero(gui::roundHalfEven(std::trunc(punto) / 1000.0, 2));
    const float a = static_cast<float>(gui::roundHalfEven(punto / 1000.0, 3));
    const double d = gui::roundHalfEven(static_cast<double>(a) * 1000.0 - P);
    r.correzione[k] = intero(g[n] / 100.0 * d / 1000.0);
  }
  r.valida = true;
  return r;
}

int32_t PressioneNominale(double voce) { return intero(voce * 1000.0 + 10.0); }

int IndicePressione(const std::vector<double>& voci, const std::string& testoColonna12) {
  // Text 1.21 gives 121, so the first item from 1200 up is taken, here 1.2. The 1e-7 stops a
  // product just under a whole number from losing a unit.
  const double r = gui::roundHalfEven(std::trunc(numero(testoColonna12) * 1000.0 + 1e-7) / 10.0);
  for (size_t i = 0; i < voci.size(); ++i)
    if (gui::roundHalfEven(voci[i] * 1000.0) >= r * 10.0 - 10.0) return static_cast<int>(i);
  return -1;
}

std::array<int32_t, kPunti> RiempiPercentuali(double primo, double ultimo) {
  std::array<int32_t, kPunti> r{};
  const double passo = (ultimo - primo) / (kPunti - 1);
  r[0] = intero(primo);
  r[kPunti - 1] = intero(ultimo);
  // Inner points are cut toward zero: from 0 to 10 the step is 0.714, so the third point, 1.43,
  // becomes 1.
  for (int c = 2; c <= kPunti - 1; ++c) r[static_cast<size_t>(c - 1)] = static_cast<int32_t>(std::trunc(primo + (c - 1) * passo));
  return r;
}

std::array<double, kPunti> RiempiTempi(double primo, double ultimo) {
  std::array<double, kPunti> r{};
  // The step is whole thousandths: from 0 to 10 it is 714, giving 0.7 for the second point; the
  // ends are stored as given.
  const double grezzo = gui::roundHalfEven((ultimo - primo) / (kPunti - 1) * 1000.0);
  // A span that does not fit the 16-bit step is held at its bound.
  const int16_t passo = static_cast<int16_t>(std::clamp(grezzo, -32768.0, 32767.0));
  r[0] = primo;
  r[kPunti - 1] = ultimo;
  for (int c = 2; c <= kPunti - 1; ++c)
    r[static_cast<size_t>(c - 1)] = gui::roundHalfEven(primo + passo / 1000.0 * (c - 1), 1);
  return r;
}

Regole RegoleDi(const Tabella& t) {
  switch (t.unita) {
    case Unita::Temperatura: return {-127, 127, 1, 10, 1, 1, 0};
    case Unita::Pressione: return {0, 4000, 10, 100, 10, 1000, 2};
    case Unita::Tempo: return {0, 20000, 100, 500, 100, 1000, 1};
  }
  return {0, 0, 0, 0, 0, 1, 0};
}

int32_t ApplicaVicini(const Tabella& t, bool tasti, int c, int32_t v, std::optional<int32_t> sinistra,
                      std::optional<int32_t> destra) {
  const int ultima = kPunti;
  const Regole r = RegoleDi(t);
  const bool smag = t.unita == Unita::Tempo;
  // In the time grid, column 1 is held below its right neighbour only for the keys, not for Enter.
  const bool sopra = smag ? (tasti ? c < ultima : (c > 1 && c < ultima)) : c < ultima;
  const bool sotto = smag ? (c > 1 && c < ultima) : c > 1;
  // The right neighbour is applied first and the left one sees the result. On a pressure axis,
  // 1520 beside a right neighbour of 1500 becomes 1490.
  if (sopra && destra && *destra <= v) v = *destra - r.margine;
  if (sotto && sinistra && *sinistra >= v) v = *sinistra + r.margine;
  return v;
}

int32_t PassoCella(const Tabella& t, int riga, int32_t v, bool piu, int shift) {
  // Only Shift alone gives the large step; with another key added the small one applies.
  const bool grande = shift == 1;
  if (riga != 0) {
    const int32_t p = grande ? 10 : 1;
    return std::clamp(v + (piu ? p : -p), -100, 100);
  }
  const Regole r = RegoleDi(t);
  const int32_t p = grande ? r.passoGrande : r.passo;
  return std::clamp(v + (piu ? p : -p), r.minAsse, r.maxAsse);
}

std::string TestoCella(const Tabella& t, int riga, double v, bool daTasti) {
  const Regole r = RegoleDi(t);
  if (daTasti && riga != 0) return std::to_string(intero(v));
  if (r.scala == 1) return std::to_string(intero(v));
  return testoNumero(gui::roundHalfEven(v / r.scala, r.decimali));
}

double ValoreDaDialogo(const Tabella& t, int riga, double vecchio, int32_t tipo, float valore) {
  const Regole r = RegoleDi(t);
  const double e = static_cast<double>(valore);
  // Type 2 is a percentage, 1 an addition, 3 a replacement; another type keeps the old value. 1500
  // with type 2 and 10 becomes 1650.
  double n = tipo == 2 ? vecchio * (1.0 + e / 100.0) : tipo == 1 ? vecchio + e * r.scala : tipo == 3 ? e * r.scala : vecchio;
  n = static_cast<float>(n);
  if (riga == 0) return std::clamp(n, static_cast<double>(r.minAsse), static_cast<double>(r.maxAsse));
  // Corrections carry the grid's scale here, so 100 percent is 100000 in a pressure grid.
  const double lim = 100.0 * r.scala;
  return std::clamp(n, -lim, lim);
}

// Cut to a multiple of 16: 1000 becomes 992.
int32_t SogliaRpm(double voce) { return static_cast<int32_t>(std::trunc(voce / 16.0)) * 16; }

int32_t SogliaPressione(double voceBar) {
  // Rounding to a millionth first keeps a product just below a multiple of 8 from dropping a whole
  // step; 1.5 bar gives 1496.
  const double mbar = std::round(voceBar * 1000.0 * 1e6) / 1e6;
  return static_cast<int32_t>(std::trunc(mbar / 8.0)) * 8;
}

}  // namespace maps::compensa
