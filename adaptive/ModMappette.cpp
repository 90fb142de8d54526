/*
 * Holds the calculations behind the adaptive map pages: rebuilding the correction map, lock masks,
 * selections, cell edits, option lists, colours, gauge positions and the sound cue. Maps travel as
 * byte strings, which Leggi240 turns into arrays of fixed size, and corrections are signed bytes.
 * RicalcolaMappaAdattativa runs the rebuild: DeterminaPivot sets the cells that have samples,
 * AncoraBordi adds fixed ends, and limiting and interpolation then alternate over rows and columns
 * until nothing more is limited. Most functions work on their arguments alone, but the rebuild
 * uses the shared MatricePivot, and MarcaSelezioneBloccata stores the selection in
 * SelezioneSalvata.
 */
#include "adaptive/ModMappette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/ConfigIni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "gui/Rounding.h"
#include "maps/ModRetta.h"

namespace adaptive::ModMappette {

using firmware::ModArchivioDatiInstallatore::Limita;

namespace {

int32_t sgn(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A whole number from a double that fits 32 bits, halves to even.
std::optional<int32_t> intero32(double v) {
  const double r = gui::roundHalfEven(v);
  // The range is tested before the cast, because casting a double that does not fit is undefined
  // in C++.
  if (!std::isfinite(r) || r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(r);
}

// The same limiting of the steepest pair along a row or a column: `n` cells
// reached through `v`.
template <typename Cella>
int32_t regolaDelta(int n, int32_t maxDelta, Cella v) {
  bool cambiato = false;
  // Each round looks for the steepest pair of neighbouring defined cells, ignoring the undefined
  // ones between them, and corrects that pair alone; on equal slopes the first pair wins. It ends
  // when no slope exceeds maxDelta, and returns 1 if a cell was changed. Fewer than two defined
  // cells leave nothing to do.
  for (;;) {
    int p = -1, b = -1, d = -1;
    float ripida = -1.0f;
    for (int j = 0; j < n; ++j) {
      if (v(j) == kIndefinito) continue;
      if (p >= 0) {
        // The slope is the difference per cell of distance, so 0 and 12 three cells apart count as
        // 4. The difference is taken in 64 bits to keep it from overflowing.
        const float pendenza =
            static_cast<float>(static_cast<double>(std::llabs(static_cast<int64_t>(v(j)) - v(p))) / (j - p));
        if (pendenza > ripida) {
          ripida = pendenza;
          b = p;
          d = j;
        }
      }
      p = j;
    }
    if (b < 0 || !(static_cast<double>(ripida) > static_cast<double>(maxDelta))) return cambiato ? 1 : 0;
    const int64_t diff = static_cast<int64_t>(v(d)) - v(b);
    const int32_t s = sgn(diff);
    // x is the part of the difference beyond what the distance allows, and half of it is taken
    // from each side, so the sum of the pair stays the same. Neighbours 0 and 10 with maxDelta 4
    // have 6 too much and become 3 and 7.
    const int64_t x = diff - static_cast<int64_t>(s) * (d - b) * maxDelta;
    int64_t e = x / 2;  // C++ division truncates toward zero
    // An excess of 1 halves to 0, which would repeat the same round forever; a full unit is moved
    // instead, so 0 and 5 with limit 4 become 1 and 4.
    if (e == 0) e = s;
    v(d) = static_cast<int32_t>(v(d) - e);
    v(b) = static_cast<int32_t>(v(b) + e);
    cambiato = true;
  }
}

template <typename Cella>
int32_t interpola(int n, bool saltaEstremi, Cella v) {
  int p = -1;
  for (int j = 0; j < n; ++j) {
    if (v(j) == kIndefinito) continue;
    // Only a gap between two defined cells is filled; cells before the first or after the last
    // stay undefined. With saltaEstremi, a line known only at its two ends is left open.
    if (p >= 0 && j > p + 1 && !(saltaEstremi && p == 0 && j == n - 1)) {
      const float pendenza = static_cast<float>(static_cast<double>(static_cast<int64_t>(v(j)) - v(p)) / (j - p));
      for (int k = p + 1; k < j; ++k) {
        const float t = static_cast<float>(static_cast<double>(pendenza) * (k - p));
        // Counts from the left cell and drops the fraction of the step: from 10 at position 2 to
        // 20 at position 5 the slope is 3.33, so the cells between become 13 and 16.
        v(k) = v(p) + static_cast<int32_t>(std::trunc(t));
      }
    }
    p = j;
  }
  return 0;
}

}  // namespace

// A short table is filled up with zeros and extra bytes are ignored, so callers can index the
// result over the whole map without checking the string's length.
std::array<uint8_t, kCelle> Leggi240(const std::string& tabella) {
  std::array<uint8_t, kCelle> out{};
  const size_t n = std::min(tabella.size(), static_cast<size_t>(kCelle));
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(tabella[i]);
  return out;
}

// ---- Recompute ----

int32_t DeterminaPivot(const std::string& benz, const std::string& gas, const std::string& risult, Matrice& m,
                       int32_t tolleranza, int32_t target) {
  // A cell needs a sample in both tables; the others stay undefined. The difference of gas from
  // benz in percent is compared with the target: within the tolerance the present correction is
  // kept, beyond it the excess is added. With benz 100, gas 120, target 0, tolerance 5 and
  // correction 3, u is 20 and the cell becomes 3 + 20 - 5 = 18.
  const auto p = Leggi240(benz), g = Leggi240(gas), r = Leggi240(risult);
  for (auto& riga : m) riga.fill(kIndefinito);
  for (int k = 0; k < kCelle; ++k) {
    if (p[k] == 0 || g[k] == 0) continue;
    const double du = (static_cast<double>(g[k]) - p[k]) / p[k] * 100.0;
    const int64_t u = static_cast<int64_t>(gui::roundHalfEven(du));
    const int64_t rr = ByteConSegno(r[k]);
    int64_t v = rr;
    // The tolerance's sign follows u itself, not u - target.
    if (std::llabs(u - target) > tolleranza) v = rr + u - target - sgn(u) * static_cast<int64_t>(tolleranza);
    m[k / kColonne][k % kColonne] = static_cast<int32_t>(v);
  }
  return 0;
}

// Gives the interpolation fixed ends from the present corrections, without touching cells that
// DeterminaPivot has set. A row with values gets just its missing first and last cells.
void AncoraBordi(Matrice& m, int primaRiga, int ultimaRiga, const std::string& risult) {
  const auto r = Leggi240(risult);
  primaRiga = std::max(primaRiga, 0);
  ultimaRiga = std::min(ultimaRiga, kRighe - 1);
  for (int riga = primaRiga; riga <= ultimaRiga; ++riga) {
    auto& row = m[riga];
    const bool haValori = std::any_of(row.begin(), row.end(), [](int32_t v) { return v != kIndefinito; });
    auto R = [&](int c) { return ByteConSegno(r[riga * kColonne + c]); };
    if (!haValori) {
      // An empty row at either edge of the range takes over the present corrections whole, so the
      // columns have something to lean on there. Empty rows in between stay undefined for the
      // column interpolation to fill.
      if (riga == primaRiga || riga == ultimaRiga)
        for (int c = 0; c < kColonne; ++c) row[c] = R(c);
      continue;
    }
    if (row[0] == kIndefinito) row[0] = R(0);
    if (row[kColonne - 1] == kIndefinito) row[kColonne - 1] = R(kColonne - 1);
  }
}

int32_t RegolaDeltaRiga(Matrice& m, int riga, int32_t maxDelta) {
  if (riga < 0 || riga >= kRighe) return 0;
  // The limit is kept at 1 or more because with 0 the loop would not end: neighbours 0 and 1 would
  // swap values forever. The lambda returns a reference, so the matrix is changed in place.
  return regolaDelta(kColonne, std::max(maxDelta, 1), [&](int j) -> int32_t& { return m[riga][j]; });
}

int32_t RegolaDeltaColonna(Matrice& m, int colonna, int32_t maxDelta) {
  if (colonna < 0 || colonna >= kColonne) return 0;
  return regolaDelta(kRighe, std::max(maxDelta, 1), [&](int j) -> int32_t& { return m[j][colonna]; });
}

// Passes true so that a row defined only at its ends, as AncoraBordi can leave it, is not bridged
// by one long straight line; the columns may still fill its cells.
int32_t InterpolaPivotRiga(Matrice& m, int riga) {
  if (riga < 0 || riga >= kRighe) return 0;
  return interpola(kColonne, true, [&](int j) -> int32_t& { return m[riga][j]; });
}

// Columns are also filled when only the top and bottom cells are defined, which is how rows
// without samples get their values.
int32_t InterpolaPivotColonna(Matrice& m, int colonna) {
  if (colonna < 0 || colonna >= kColonne) return 0;
  return interpola(kRighe, false, [&](int j) -> int32_t& { return m[j][colonna]; });
}

// Computes the new corrections without writing them to the ECU tables; the caller gets them in the
// returned Ricalcolo, with the number of passes.
Ricalcolo RicalcolaMappaAdattativa(const std::string& benz, const std::string& gas, const std::string& risult,
                                   int32_t maxDelta, int32_t tolleranza, int32_t target) {
  // The ranges of the values they come from (a signed byte, block 3's byte
  // 51). Within them every working value lies between -355 and 25655: far
  // inside single precision's whole numbers, which the slope tests rely on
  // to end, and never the undefined mark.
  maxDelta = std::max(maxDelta, 1);
  target = std::clamp(target, -128, 127);
  tolleranza = std::clamp(tolleranza, 0, 255);
  // The smoothing settles in a few dozen passes on any map seen; the limit
  // only keeps the GUI thread from hanging should some input not settle.
  constexpr int32_t kPassateMassime = 10000;

  // The working matrix is shared, so each call overwrites the pivots of the previous one, and the
  // smoothed result remains there afterwards.
  Matrice& m = MatricePivot;
  Ricalcolo esito;
  DeterminaPivot(benz, gas, risult, m, tolleranza, target);
  AncoraBordi(m, 0, kRighe - 1, risult);
  bool cambiato = true;
  // Limiting a column can make a row too steep again, and interpolation adds cells that were not
  // tested before, so the passes repeat until neither rows nor columns needed limiting. At the
  // pass limit the values reached so far are still returned, with Stabile set to false.
  while (cambiato) {
    if (esito.Passate >= kPassateMassime) {
      esito.Stabile = false;
      break;
    }
    ++esito.Passate;
    cambiato = false;
    for (int r = 0; r < kRighe; ++r)
      if (RegolaDeltaRiga(m, r, maxDelta) == 1) cambiato = true;
    for (int r = 0; r < kRighe; ++r) InterpolaPivotRiga(m, r);
    for (int c = 0; c < kColonne; ++c)
      if (RegolaDeltaColonna(m, c, maxDelta) == 1) cambiato = true;
    for (int c = 0; c < kColonne; ++c) InterpolaPivotColonna(m, c);
  }
  const auto r = Leggi240(risult);
  for (int k = 0; k < kCelle; ++k) {
    const int32_t v = m[k / kColonne][k % kColonne];
    // Cells still undefined keep their present correction, and the others are brought into the
    // range of a signed byte, so 150 becomes 127.
    esito.Valori[k] = v == kIndefinito ? ByteConSegno(r[k]) : std::clamp(v, -128, 127);
  }
  return esito;
}

// ---- Lock mask ----

void ConvertiMascheraBlocchi(std::string& maschera, FlagCelle& celle, int direzione) {
  // With -1 the mask string is unpacked into flags, and with another value the flags are packed
  // into the string. Cell k is bit k % 8 of byte k / 8, lowest bit first, so cell 10 is bit 2 of
  // byte 1. When a mask is too short, the flags beyond its end are left as they were.
  if (direzione == -1) {
    const size_t n = std::min(maschera.size(), static_cast<size_t>(kByteMaschera));
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<uint8_t>(maschera[i]);
      for (int bit = 0; bit < 8; ++bit) celle[i * 8 + bit] = (b >> bit) & 1 ? -1 : 0;
    }
    return;
  }
  std::string nuova(kByteMaschera, '\0');
  // Only -1 counts as locked; another value in a flag is packed as unlocked.
  for (int k = 0; k < kCelle; ++k)
    if (celle[k] == -1) nuova[k / 8] = static_cast<char>(static_cast<uint8_t>(nuova[k / 8]) | (1u << (k % 8)));
  // Bytes beyond the mask proper are carried over unchanged, so a longer string keeps its length
  // and tail.
  if (maschera.size() > static_cast<size_t>(kByteMaschera)) nuova += maschera.substr(kByteMaschera);
  maschera = nuova;
}

// ---- Selection ----

Rettangolo LeggiSelezione(int32_t row, int32_t col, int32_t rowSel, int32_t colSel) {
  // A selection can be dragged in any direction, so the corners are sorted: from row 5 up to row 2
  // gives first row 2 and last row 5.
  return {std::min(row, rowSel), std::max(row, rowSel), std::min(col, colSel), std::max(col, colSel)};
}

PosizioneGriglia RipristinoSelezione(const Rettangolo& r, int focusRect) {
  PosizioneGriglia p{r.PrimaRiga, r.PrimaColonna, r.PrimaRiga, r.PrimaColonna};
  // With focusRect 1 the selection shrinks to its top left cell; otherwise the whole rectangle is
  // restored.
  if (focusRect != 1) {
    p.RowSel = r.UltimaRiga;
    p.ColSel = r.UltimaColonna;
  }
  return p;
}

// Cells outside the rectangle keep their flags. The rectangle counts the grid's header row and
// column, so grid position 1, 1 is cell 0, and a selected header has no effect.
void MarcaSelezioneBloccata(const Rettangolo& r, int16_t valore, FlagCelle& celle) {
  SelezioneSalvata = r;
  for (int riga = 0; riga < kRighe; ++riga)
    for (int c = 0; c < kColonne; ++c)
      if (riga + 1 >= r.PrimaRiga && riga + 1 <= r.UltimaRiga && c + 1 >= r.PrimaColonna && c + 1 <= r.UltimaColonna)
        celle[riga * kColonne + c] = valore == -1 ? -1 : 0;
}

// ---- Cell edits and the copy ----

std::optional<int32_t> InteroCella(const QString& testo) {
  // Gives nothing for text that is not a number and for a number beyond 32 bits, so callers must
  // decide what an unreadable cell means.
  const auto n = NumeroVoce(testo.toStdString());
  if (!n) return std::nullopt;
  return intero32(*n);
}

std::optional<QString> PassoCella(const QString& testo, int32_t passo, int32_t minimo, int32_t massimo) {
  const auto v = InteroCella(testo);
  if (!v) return std::nullopt;
  // The sum is made in 64 bits, so a large step cannot overflow before the limits apply: 125 plus
  // 5 with a maximum of 127 gives 127.
  int64_t n = static_cast<int64_t>(*v) + passo;
  if (n < minimo) n = minimo;
  if (n > massimo) n = massimo;
  return QString::number(n);
}

std::string CopiaMappaInStringa(const TestoCella& testo) {
  std::string out(kCelle, '\0');
  for (int r = 0; r < kRighe; ++r)
    for (int c = 0; c < kColonne; ++c) {
      // An unreadable cell counts as 0 and values outside the signed byte are cut to its ends.
      // Negative numbers are stored in two's complement, so -3 becomes byte 253.
      const int32_t v = std::clamp(InteroCella(testo(r + 1, c + 1)).value_or(0), -128, 127);
      out[r * kColonne + c] = static_cast<char>(static_cast<uint8_t>(v < 0 ? v + 256 : v));
    }
  return out;
}

// ---- Configuration bytes ----

bool ImpostaByteConfigurazione(int32_t indice, int32_t valore) {
  if (indice < 0 || indice > 15 || valore < 0 || valore > 255) return false;
  // The write copy is started afresh from the configuration in force, so just the one byte differs
  // from it. A refused index or value returns earlier and leaves the copy untouched.
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  ModBlck::ByteConfigurazioneScrittura[static_cast<size_t>(indice)] = static_cast<uint8_t>(valore);
  return true;
}

// The byte is stepped as a signed number and returned as an unsigned one: 250 means -6, one step
// up is -5, and the result is 251 if the limits allow it. The second limit keeps it in a signed
// byte even when the given limits are wider.
int32_t PassoTarget(uint8_t byte13, int32_t passo, int32_t minimo, int32_t massimo) {
  int32_t t = Limita(ByteConSegno(byte13) + passo, minimo, massimo);
  t = Limita(t, -128, 127);
  return t < 0 ? t + 256 : t;
}

// The same stepping for an unsigned byte, so no sign conversion is needed; the outer limit holds
// the result to 0 to 255.
int32_t PassoTempoStabilita(uint8_t byte12, int32_t passo, int32_t minimo, int32_t massimo) {
  return Limita(Limita(byte12 + passo, minimo, massimo), 0, 255);
}

// ---- Colours and the fill bar ----

std::array<gui::BgrColor, kCelle> ColoriGradiente(const TestoCella& testo) {
  std::array<std::optional<int32_t>, kCelle> v;
  int32_t massimo = -1, minimo = 300;
  for (int k = 0; k < kCelle; ++k) {
    v[k] = InteroCella(testo(k / kColonne + 1, k % kColonne + 1));
    if (!v[k]) continue;
    if (*v[k] > massimo) massimo = *v[k];
    if (*v[k] < minimo) minimo = *v[k];
  }
  // When all numbers are equal the span would be 0 and the division below would fail; a span of 1
  // gives those cells the lightest shade.
  if (massimo == minimo) massimo = minimo + 1;
  std::array<gui::BgrColor, kCelle> out;
  for (int k = 0; k < kCelle; ++k) {
    if (!v[k]) {
      out[k] = gui::RGB(255, 255, 255);
      continue;
    }
    // The position within the span takes up to 75 off red and green, so higher values look bluer.
    // Between 0 and 100 the value 50 gives t = 37.5 and the shade 218, 218, 255; the highest gets
    // 180, 180, 255.
    const float t = static_cast<float>((static_cast<double>(*v[k]) - minimo) / (static_cast<double>(massimo) - minimo) * 75.0);
    const int c = static_cast<int>(std::clamp(gui::roundHalfEven(255.0 - t), 0.0, 255.0));
    out[k] = gui::RGB(c, c, 255);
  }
  return out;
}

std::array<gui::BgrColor, kCelle> ColoriCampioni(const std::string& benz, const std::string& gas) {
  const auto p = Leggi240(benz), g = Leggi240(gas);
  std::array<gui::BgrColor, kCelle> out;
  // A zero byte counts as no sample, as in DeterminaPivot, so green marks exactly the cells that
  // can receive a pivot there.
  for (int k = 0; k < kCelle; ++k) {
    if (p[k] && g[k])
      out[k] = gui::RGB(0, 255, 0);
    else if (p[k])
      out[k] = gui::RGB(255, 255, 0);
    else if (g[k])
      out[k] = gui::RGB(0, 255, 255);
    else
      out[k] = gui::RGB(255, 255, 255);
  }
  return out;
}

// A row counts as filled once it has samplePerRiga non-zero cells, and the percentage compares the
// filled rows with quanteRighe. Campionate counts the sampled cells of all rows, filled or not.
Riempimento CalcolaRiempimento(const std::string& tabella, int32_t samplePerRiga, int32_t quanteRighe,
                               double larghezzaContenitore, float soglia1, float soglia2) {
  const auto t = Leggi240(tabella);
  Riempimento e;
  for (int r = 0; r < kRighe; ++r) {
    int32_t n = 0;
    for (int c = 0; c < kColonne; ++c)
      if (t[r * kColonne + c]) ++n;
    e.Campionate += n;
    if (n >= samplePerRiga) ++e.RigheRiempite;
  }
  float pct = 0;
  // Three filled rows out of 7 wanted give 42.9. Without a wanted number, one filled row is enough
  // for 100; more rows than wanted would pass 100, so the result is limited afterwards.
  if (quanteRighe > 0)
    pct = static_cast<float>(gui::roundHalfEven(static_cast<double>(100.0f / static_cast<float>(quanteRighe) *
                                                                    static_cast<float>(e.RigheRiempite)),
                                                1));
  else if (e.RigheRiempite > 0)
    pct = 100;
  e.Percento = std::clamp(pct, 0.0f, 100.0f);
  QString numero = QString::number(static_cast<double>(e.Percento), 'f', 1);
  // A whole percentage loses its ".0", so 50.0 reads 50. This must come before the point is
  // replaced by the user's decimal mark, or the ending would no longer match.
  if (numero.endsWith(QStringLiteral(".0"))) numero.chop(2);
  numero.replace('.', QString::fromStdString(ModMain::SeparatoreDecimale));
  e.Didascalia = QStringLiteral("%1 % (%2/240)").arg(numero).arg(e.Campionate);
  e.Larghezza = static_cast<int32_t>(gui::roundHalfEven(larghezzaContenitore * e.Percento / 100.0));
  // A percentage equal to a threshold still gets the lower colour: at soglia1 the bar is red, at
  // soglia2 yellow.
  e.Colore = e.Percento <= soglia1 ? gui::RGB(255, 0, 0) : (e.Percento <= soglia2 ? gui::RGB(255, 255, 0) : gui::RGB(0, 255, 0));
  return e;
}

// ---- The current cell ----

int32_t CellaCorrente() {
  // Row and column are limited separately before they are combined, so the index stays on the map
  // and a column out of range cannot spill into the next row.
  return std::clamp(maps::ModRetta::RigaCorrente(), 0, kRighe - 1) * kColonne +
         std::clamp(maps::ModRetta::ColonnaCorrente(), 0, kColonne - 1);
}

int32_t LeggiCorrezioneCorrente() {
  const auto k = static_cast<size_t>(CellaCorrente());
  // The table can be shorter than the map, for instance empty; the correction then reads as 0.
  if (k >= ModBlck::TabellaTRisultExt.size()) return 0;
  return ByteConSegno(static_cast<uint8_t>(ModBlck::TabellaTRisultExt[k]));
}

// ---- Grid headers ----

std::array<QString, kColonne + 1> IntestazioniColonne() {
  std::array<QString, kColonne + 1> h;
  // Headers rise by 256 up to 2560 and by 512 from there. The first column's 512 is overwritten
  // with "0" below, so the visible headers start 0, 768, 1024.
  int32_t giri = 256;
  for (int c = 1; c <= kColonne; ++c) {
    giri += giri < 2560 ? 256 : 512;
    h[c] = QString::number(giri);
  }
  h[0] = QString();
  h[1] = QStringLiteral("0");
  return h;
}

std::array<QString, kRighe + 1> IntestazioniRighe(int32_t scalaPressione) {
  std::array<QString, kRighe + 1> h;
  // The first data row is overwritten with "0" below, so with a scale of 64 the headers start 0,
  // 128, 192. The product is made in 64 bits to keep it from overflowing.
  for (int d = 0; d <= kRighe; ++d) h[d] = QString::number(static_cast<int64_t>(d) * scalaPressione);
  h[0] = QString();
  h[1] = QStringLiteral("0");
  return h;
}

// ---- Adaptation mode ----

ModoAdattivo ModoDaImmagine(int32_t valore2, int32_t valore5) {
  // Three bits from two values are read as one mode: bit 0x20 of valore2 together with bit 0x04 of
  // valore5 gives mode 2. Bit 0x10 is accepted only along with both others; without them the
  // combination has no mode and gives -1.
  const bool t = valore2 & 0x20, a = valore5 & 0x04, m = valore5 & 0x10;
  if (t && !a && !m) return {0, true};
  if (!t && a && !m) return {1, false};
  if (t && a && !m) return {2, true};
  if (t && a && m) return {3, true};
  if (!t && !a && !m) return {4, false};
  return {-1, false};
}

// The way back from ModoDaImmagine: entry 2 gives 1, 1, 0, the pattern read there as mode 2. Entry
// 4 falls under the default, as does an index without a selection.
BitModo BitDaVoce(int32_t listIndex) {
  switch (listIndex) {
    case 0: return {1, 0, 0};
    case 1: return {0, 1, 0};
    case 2: return {1, 1, 0};
    case 3: return {1, 1, 1};
    default: return {0, 0, 0};
  }
}

// ---- Option lists and limits ----

std::optional<double> NumeroVoce(const std::string& testo) {
  double v = 0;
  if (ModGlobFunct::NumeroLista(testo, v)) return v;
  // The user's own decimal mark, when it is neither "." nor ",".
  const std::string& sep = ModMain::SeparatoreDecimale;
  if (sep.empty() || sep == "." || sep == ",") return std::nullopt;
  std::string t = testo;
  const size_t pos = t.find(sep);
  if (pos == std::string::npos) return std::nullopt;
  // Only the first mark is replaced, so with "'" as the decimal mark 3'5 is tried again as 3.5.
  t.replace(pos, sep.size(), ".");
  if (ModGlobFunct::NumeroLista(t, v)) return v;
  return std::nullopt;
}

void TrovailMinMax(const std::string& lista, int32_t& minV, int32_t& maxV) {
  // The starting values are crossed on purpose: a list without a usable number leaves minV above
  // maxV, which LeggiListeMappa tests for. A list such as 5|abc|-3 gives -3 and 5, the unreadable
  // entry being skipped.
  minV = 268435455;
  maxV = -268435455;
  for (const auto& voce : ModGlobFunct::Dividi(lista, '|')) {
    const auto n = NumeroVoce(voce);
    if (!n) continue;
    const auto v = intero32(*n);
    if (!v) continue;
    minV = std::min(minV, *v);
    maxV = std::max(maxV, *v);
  }
}

// Finds the list entry whose number times fattore rounds to valore: with 0.5, 1 and 1.5, factor 10
// and value 15 the index is 2. With abilitaNdxZero, entry 0 stands for valoreNdxZero alone and is
// left out of the search. The first match wins, unreadable entries never match, and -1 means not
// found.
int32_t IndiceVoce(const std::vector<std::optional<double>>& numeri, int32_t fattore, int32_t valoreNdxZero,
                   bool abilitaNdxZero, int32_t valore) {
  if (abilitaNdxZero && valore == valoreNdxZero) return numeri.empty() ? -1 : 0;
  for (size_t i = abilitaNdxZero ? 1 : 0; i < numeri.size(); ++i) {
    if (!numeri[i]) continue;
    const auto v = intero32(*numeri[i] * fattore);
    if (v && *v == valore) return static_cast<int32_t>(i);
  }
  return -1;
}

std::optional<int32_t> ValoreDaScrivere(const std::string& testo, double fattore, int32_t minimo, int32_t massimo) {
  const auto n = NumeroVoce(testo);
  if (!n) return std::nullopt;
  const auto v = intero32(*n * fattore);
  // A value out of range is refused, not moved to the nearest limit as PassoCella does, so the
  // caller can tell that nothing should be written.
  if (!v || *v < minimo || *v > massimo) return std::nullopt;
  return v;
}

ListeMappa LeggiListeMappa(const std::vector<std::string>& righe) {
  ListeMappa l;
  auto limiti = [](const std::string& lista, int32_t& lo, int32_t& hi, int32_t bassoByte, int32_t altoByte) {
    int32_t mn = 0, mx = 0;
    TrovailMinMax(lista, mn, mx);
    if (mn > mx) return;  // no number: the load defaults stay
    // Limits from the list are held to what the byte can store: for the target, -200|50 gives -128
    // and 50.
    lo = std::clamp(mn, bassoByte, altoByte);
    hi = std::clamp(mx, bassoByte, altoByte);
  };
  for (size_t i = 0; i < righe.size(); ++i) {
    const std::string& r = righe[i];
    // The value is the line right after its tag; a tag on the last line gets an empty value. If a
    // text tag is repeated, the last one counts.
    const std::string valore = i + 1 < righe.size() ? righe[i + 1] : std::string();
    if (r == "[CmbPeriodAcqMAP]")
      limiti(valore, l.TempoStabilitaMin, l.TempoStabilitaMax, 0, 255);
    else if (r == "[CmbTarget]")
      limiti(valore, l.TargetMin, l.TargetMax, -128, 127);
    else if (r == "[CmbMaxValCorr]")
      l.MaxValCorr = valore;
    else if (r == "[CmbMiDiff]")
      l.MiDiff = valore;
    else if (r == "[CmbClosedLoopDelay]")
      l.ClosedLoopDelay = valore;
    else if (r == "[CmbOreAdat]")
      l.OreAdat = valore;
    else if (r == "[CmbTempAdat]")
      l.TempAdat = valore;
  }
  return l;
}

// ---- Gauges, cursors and lamps ----

namespace {
int32_t tondo(double v) { return static_cast<int32_t>(gui::roundHalfEven(v)); }
// The pointer's left for its centre, kept so its middle stays on the bar.
int32_t sinistraPuntatore(int32_t centro, double barraLeft, double barraWidth, double puntaWidth) {
  const int32_t meta = tondo(puntaWidth) / 2;
  // The upper bound is never allowed below the lower one, which std::clamp requires, even if the
  // bar's width is negative.
  return std::clamp(centro - meta, tondo(barraLeft - meta), std::max(tondo(barraLeft - meta), tondo(barraLeft + barraWidth - meta)));
}
}  // namespace

// The bar spans -maxV to maxV with 0 in the middle. With left 100, width 1000, maxV 50 and targ
// 20, one unit is 10 wide and the centre falls at 800; a pointer 60 wide goes to 770. The
// tolerance band is centred on the pointer after limiting, so toll 5 gives a band 100 wide at 750.
// With maxV 0 it returns false and leaves esito alone.
bool ImpostaBarretta(double barraLeft, double barraWidth, double puntaWidth, int32_t targ, int32_t toll, int32_t maxV,
                     Barretta& esito) {
  if (maxV == 0) return false;
  const float u = static_cast<float>(barraWidth / (2.0 * maxV));
  const int32_t centro = tondo(barraLeft + tondo(barraWidth) / 2 + static_cast<double>(u) * targ);
  esito.PuntaLeft = sinistraPuntatore(centro, barraLeft, barraWidth, puntaWidth);
  int32_t f = std::min(tondo(static_cast<double>(u) * 2.0 * toll), tondo(barraWidth));
  f = std::max(f, 0);
  esito.GrataWidth = f;
  esito.GrataLeft = esito.PuntaLeft + tondo(puntaWidth) / 2 - f / 2;
  return true;
}

bool ImpostaLepreELumaca(double barraLeft, double barraWidth, double puntaWidth, int32_t targ, int32_t minV,
                         int32_t maxV, int32_t& puntaLeft) {
  if (maxV == minV) return false;
  const float q = static_cast<float>(barraWidth / (static_cast<double>(maxV) - minV));
  // The scale runs backwards, with maxV at the left end: left 100, width 1000, range 0 to 100 and
  // targ 30 put the centre at 800. Equal limits were refused above, as they would divide by zero.
  const int32_t centro = tondo(static_cast<double>(q) * (static_cast<double>(maxV) - targ) + barraLeft);
  puntaLeft = sinistraPuntatore(centro, barraLeft, barraWidth, puntaWidth);
  return true;
}

Punto PosizioneCursoreGriglia(double grigliaLeft, double grigliaTop, double w, double h, int32_t riga, int32_t colonna) {
  // The + 1 steps over the header row and column, and the 30 pulls the cursor a little up and
  // left: grid left 100, cells 600 wide and column 2 give 1870.
  return {tondo(grigliaLeft + w * (colonna + 1) - 30), tondo(grigliaTop + h * (riga + 1) - 30)};
}

std::array<Punto, 9> PuntiRettaSmall(double larghezza, double altezza, const std::array<float, 2>& scala,
                                     const std::array<int32_t, 9>& punti, const std::array<int32_t, 9>& rapporti,
                                     int32_t offsetBlocco15, int32_t offsetRetta) {
  // scala holds the vertical range first and the horizontal one second. A range that is not
  // positive gives factor 0, so nothing is divided by zero.
  const float sx = scala[1] > 0 ? static_cast<float>(larghezza / scala[1]) : 0.0f;
  const float sy = scala[0] > 0 ? static_cast<float>(altezza / scala[0]) : 0.0f;
  std::array<Punto, 9> out;
  for (size_t i = 0; i < 9; ++i) {
    const double ms = static_cast<double>(punti[i]) * 0.128f;
    const int32_t x = tondo(sx * ms);
    // A ratio of 128 means 1 to 1, and the offsets count in thousandths. Point 100 becomes 12.8;
    // with ratio 128 and offsets adding up to 1000 its height value is 13.8. The result is
    // subtracted from the height below because screen coordinates grow downwards.
    const int32_t y = tondo((ms * rapporti[i] / 128.0 + (static_cast<double>(offsetBlocco15) + offsetRetta) / 1000.0) * sy);
    out[i] = {x, tondo(altezza) - y};
  }
  return out;
}

Punto CursoreRettaSmall(double larghezza, double altezza, const std::array<float, 2>& scala, double cursoreW,
                        double cursoreH, int32_t tempoBenzUs, int32_t tempoGasUs, bool gasAttivo) {
  const double px = tempoBenzUs / 1000.0;
  const double py = gasAttivo ? tempoGasUs / 1000.0 : 0.0;
  const float hw = static_cast<float>(cursoreW / 2), hh = static_cast<float>(cursoreH / 2);
  const double fx = scala[1] > 0 ? larghezza / scala[1] : 0.0;
  const double fy = scala[0] > 0 ? altezza / scala[0] : 0.0;
  // The limits let the cursor overhang by half its size, so its centre can reach both edges of the
  // drawing. With width 2000, range 20 and 5000 microseconds the centre is at 500, and a cursor
  // 100 wide starts at 450.
  const double x = std::clamp(fx * px - hw, static_cast<double>(-hw), larghezza - hw);
  const double y = std::clamp(altezza - fy * py - hh, static_cast<double>(-hh), std::max(-static_cast<double>(hh), altezza - hh));
  return {tondo(x), tondo(y)};
}

CellaMappaSmall CursoreMappaSmall(int32_t tabY, int32_t tabX) {
  CellaMappaSmall c;
  c.Riga = std::clamp(tabY, 0, 22);
  c.Colonna = std::clamp(tabX, 0, 23);
  // Each small cell covers two rows and two columns of the full map, so row 7 falls in small row 3
  // and column 23 in small column 11.
  c.RigaSmall = std::min(c.Riga / 2, 11);
  c.ColonnaSmall = std::min(c.Colonna / 2, 11);
  return c;
}

Lampade LampadeFlag(int32_t f) {
  constexpr gui::BgrColor bianco = 0xFFFFFF, nero = 0;
  Lampade l;
  // The first missing flag decides the colour: without bit 0 it is red whatever follows, otherwise
  // a missing bit 1 or 2 makes it yellow. Bit 3 only changes its own lamp, so 0x07 is already
  // green.
  int stato = -1;  // -1 green, 0 red, 1 yellow
  l.Flag[0] = (f & 0x01) ? bianco : nero;
  if (!(f & 0x01)) stato = 0;
  l.Flag[1] = (f & 0x02) ? bianco : nero;
  if (!(f & 0x02) && stato == -1) stato = 1;
  l.Flag[2] = (f & 0x04) ? bianco : nero;
  if (!(f & 0x04) && stato == -1) stato = 1;
  l.Flag[3] = (f & 0x08) ? bianco : nero;
  l.Stabilita = stato == 0 ? gui::BgrColor{255} : (stato == 1 ? gui::BgrColor{65535} : gui::BgrColor{65280});
  return l;
}

// ---- Sound cue ----

std::string CampioniAudio(int32_t carburante, const std::string& benz, const std::string& gas) {
  return carburante != 0 ? gas : benz;
}

Suono DecidiSuono(StatoSuono& s, double ora, bool audioAcceso, const IngressiSuono& in) {
  if (!(ora > s.ProssimoSuono)) return Suono::Nessuno;
  // The next time is moved on before the other checks, so the pause between decisions holds even
  // while the sound is off or the key bit is not set.
  s.ProssimoSuono = ora + 500000.0;
  if (!audioAcceso || !in.Chiave) return Suono::Nessuno;
  const bool benzina = in.Carburante == 0;
  const int32_t k = std::clamp(in.Cella, 0, kCelle - 1);
  const std::string& grezza = CampioniAudio(in.Carburante, in.Benz, in.Gas);
  const auto t = Leggi240(grezza);
  Suono esito = Suono::Nessuno;
  if (grezza != s.UltimiCampioniAudio) {
    s.UltimiCampioniAudio = grezza;
    // The good cue needs the same cell as at the last note, a sample of 0 then and a non-zero one
    // now. It must be tested before the block below overwrites the remembered cell and sample.
    if (!grezza.empty() && s.UltimaCellaAudio == std::to_string(k) && s.UltimoCampioneAudio == "0" && t[k] != 0)
      esito = Suono::Ok;
  }
  // Bits 0 to 2 must all be set, and bit 0x08 of Valore5 rules out sampling while Carburante is 0.
  // Otherwise cell and sample keep their last noted values. The sampling cue cannot replace the
  // good one, since that needs a non-zero sample in the same cell.
  if ((in.FlagMappa & 0x07) == 0x07 && !((in.Valore5 & 0x08) && benzina)) {
    if (t[k] == 0) esito = Suono::Campionamento;
    s.UltimaCellaAudio = std::to_string(k);
    s.UltimoCampioneAudio = std::to_string(t[k]);
  }
  return esito;
}

// Gathers the live values in one place, so DecidiSuono depends only on what it is given and on the
// state it keeps.
IngressiSuono IngressiDaImmagine() {
  IngressiSuono in;
  in.Chiave = (ModBlck::ValoreBlocco(1, 37) & 0x01) != 0;
  in.FlagMappa = ModBlck::ValoreBlocco(1, 52);
  in.Carburante = ModBlck::ValoreBlocco(2, 1);
  in.Valore5 = ModBlck::ValoreBlocco(2, 5);
  in.Cella = CellaCorrente();
  in.Benz = ModBlck::TabellaTBenzExt;
  in.Gas = ModBlck::TabellaTGasExt;
  return in;
}

}  // namespace adaptive::ModMappette
