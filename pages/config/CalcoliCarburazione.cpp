/*
 * Moves the gas map between its bytes and the grid's text, and follows the live working point.
 * Writing back parses every shown cell into a scratch matrix, fills the cells between them in
 * three passes and touches the map only at the end, so a rejected cell leaves it as it was.
 * AggiornaPunto carries its filtered values in a StatoPunto from one call to the next;
 * FuoriFinestra reads that same state, while ValoreBarra and then TestoDeviazione turn the
 * resulting deviation into what a bar shows.
 */
#include "pages/config/CalcoliCarburazione.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace config {

namespace {

// Marks a cell not yet filled. It lies outside the 16-bit range accepted for typed values, so no
// shown or interpolated value can be mistaken for it.
constexpr int32_t kIndefinita = 65535;

int32_t cint(double x) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN becomes 0 and the rest is
  // clamped before the cast, which is undefined for a double that does not fit.
  const double r = gui::roundHalfEven(x);
  if (std::isnan(r)) return 0;
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Fills an undefined cell from its neighbours along one line of the
// matrix: `prev` and `next` are the defined cells around it, d cells
// back and 2 - d ahead.
int32_t riempi(int32_t prev, int32_t next, int d, bool piatta) {
  if (piatta) return prev;
  // With d = 1 this is half the difference, rounded before it is added: 10 and 13 give 10 + 2 =
  // 12.
  return prev + cint((next - prev) / 2.0 * d);
}

std::optional<int32_t> leggiIntero(const std::string& riga) {
  const std::optional<double> v = gui::parseListNumber(QString::fromLatin1(riga.c_str()).trimmed());
  if (!v || std::abs(*v) > 2e9) return std::nullopt;
  return cint(*v);
}

}  // namespace

void CaricaMatriceInGrigliaSmall(maps::CelleGriglia& celle, const ModBlck::MappaGas& mappa, uint8_t fattore,
                                 const QString& separatore) {
  const double f = fattore == 0 ? 1.0 : fattore;
  for (int i = 1; i < kLatoSmall; ++i)
    for (int a = 1; a < kLatoSmall; ++a)
      celle.Imposta(i, a,
                    gui::numberToText(mappa[static_cast<size_t>(RigaMappa(i))][static_cast<size_t>(RigaMappa(a))] / f,
                                      separatore));
}

bool CaricaGrigliaInMatriceSmall(const maps::CelleGriglia& celle, ModBlck::MappaGas& mappa, uint8_t fattore,
                                 bool piatta, const QString& separatore) {
  MatriceIntera t;
  for (auto& riga : t) riga.fill(kIndefinita);
  for (int a = 1; a < kLatoSmall; ++a)
    for (int b = 1; b < kLatoSmall; ++b) {
      const QString testo = celle.Testo(a, b).trimmed();
      // An empty cell stands for the stored value itself, so 128 is not multiplied by fattore.
      int32_t v = 128;
      if (!testo.isEmpty()) {
        const std::optional<double> n = gui::parseUserNumber(testo, separatore);
        if (!n) return false;
        const double x = std::floor(*n * fattore);
        // The product is checked before the cast, but values outside a byte still pass here: they
        // take part in the interpolation and are cut at the end.
        if (std::isnan(x) || x < -32768 || x > 32767) return false;
        v = static_cast<int32_t>(x);
      }
      t[static_cast<size_t>(RigaMappa(a))][static_cast<size_t>(RigaMappa(b))] = v;
    }
  auto T = [&t](int r, int c) -> int32_t& { return t[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  // Down the shown columns; row 21 is left to the last pass.
  for (int c = 0; c <= 22; c += 2) {
    // d counts the undefined cells since the last defined one. Shown cells sit on even indices, so
    // it reaches 1 at most, and index 0 is defined, which keeps k - d from going negative.
    int d = 0;
    for (int k = 0; k <= 20; ++k) {
      if (T(k, c) != kIndefinita) {
        d = 0;
        continue;
      }
      ++d;
      T(k, c) = riempi(T(k - d, c), T(k + 2 - d, c), d, piatta);
    }
  }
  // Along the shown rows; column 23 is a copy at the end.
  for (int r = 0; r <= 22; r += 2) {
    // This pass needs the shown cells of both neighbouring columns, so it can run up to column 21,
    // which lies between 20 and 22.
    int d = 0;
    for (int k = 0; k <= 21; ++k) {
      if (T(r, k) != kIndefinita) {
        d = 0;
        continue;
      }
      ++d;
      T(r, k) = riempi(T(r, k - d), T(r, k + 2 - d), d, piatta);
    }
  }
  // Row 21 and the cells odd in both directions, from above and below.
  for (int c = 0; c <= 22; ++c)
    for (int k = 1; k <= 21; ++k)
      if (T(k, c) == kIndefinita) T(k, c) = piatta ? T(k - 1, c) : cint((T(k - 1, c) + T(k + 1, c)) / 2.0);
  // Column 22 must be complete before it is copied. The cells just filled above use a rounded
  // mean, which can differ from riempi: between 11 and 12 the mean gives 12, riempi gives 11.
  for (int r = 0; r <= 22; ++r) T(r, 23) = T(r, 22);
  // Clamping after the interpolation lets an oversized cell still pull its neighbours: 300 and 200
  // give 250 between them, and the 300 itself is stored as 255.
  for (size_t r = 0; r < 23; ++r)
    for (size_t c = 0; c < 24; ++c) mappa[r][c] = static_cast<uint8_t>(std::clamp(t[r][c], 0, 255));
  return true;
}

void CaricaAssiInMatriceSmall(maps::CelleGriglia& celle, const std::array<uint8_t, 24>& asseRpm,
                              const std::array<uint8_t, 23>& asseTInj, const QString& separatore) {
  for (size_t k = 0; k < 12; ++k) {
    const int p = IndiciColonneAssi[k], q = IndiciRigheAssi[k];
    // An axis byte counts 64 rpm: 20 is 1280 rpm, 5.12 steps of 250, shown as 1250.
    const double giri = gui::roundHalfEven(asseRpm[static_cast<size_t>(p)] * 64 / 250.0) * 250;
    celle.Imposta(0, static_cast<int>(k) + 1, gui::numberToText(giri, separatore));
    // An axis byte counts 128 us: 30 is 3.84 ms, 7.68 half-millisecond steps, shown as 4 ms.
    const float ms = static_cast<float>(gui::roundHalfEven(asseTInj[static_cast<size_t>(q)] * 128 / 1000.0 / 0.5) * 0.5);
    celle.Imposta(static_cast<int>(k) + 1, 0, gui::numberToText(ms, separatore, gui::Precision::Single));
  }
}

// Even columns are copied to the right first, then even rows downward, which replaces whatever the
// first pass left in the odd rows. Row 22 has no row below it, so its blocks are one row high.
void SpianaInterpolazionedellaMappa(MatriceIntera& m) {
  for (size_t r = 0; r <= 22; ++r)
    for (size_t c = 0; c <= 22; c += 2) m[r][c + 1] = m[r][c];
  for (size_t c = 0; c <= 23; ++c)
    for (size_t r = 0; r <= 20; r += 2) m[r + 1][c] = m[r][c];
}

// Rounding to whole numbers can stop the filter short of a steady reading: from 100 towards 102 it
// computes 100.5 and stays at 100.
int32_t Smussa(int32_t vecchio, int32_t nuovo) { return cint(vecchio * 0.75 + nuovo * 0.25); }

EsitoPunto AggiornaPunto(StatoPunto& s, const LetturePunto& l) {
  EsitoPunto e;
  if (!l.motoreAcceso) {
    e.fermo = true;
    // The reference pressure and rpm are kept; the -1 in the filtered values is enough to make
    // FuoriFinestra answer false. The next running sample blends from -1, so a first reading of
    // 1000 gives 249.
    s.PressioneFiltrata = s.GiriFiltrati = s.TempoBenzinaRiferimento = s.TempoBenzinaAttuale = -1;
    return e;
  }
  s.PressioneFiltrata = Smussa(s.PressioneFiltrata, l.pressione);
  s.GiriFiltrati = Smussa(s.GiriFiltrati, l.giri);
  // A time of 0 as divisor leaves the bars centred.
  auto rapporto = [](int32_t differenza, int32_t divisore) {
    return divisore == 0 ? 0 : cint(static_cast<double>(differenza) / divisore * 128);
  };
  if (l.alimentazione != 0 || l.tempoGas > 0) {
    s.TempoBenzinaAttuale = Smussa(s.TempoBenzinaAttuale, l.tempoBenzina);
    // Without a petrol reference there is nothing to compare with, so no bar is flagged, though
    // the current time has already been filtered.
    if (s.TempoBenzinaRiferimento == -1) return e;
    // On gas the reference stays frozen and is the divisor: 450 against 400 gives 50 / 400 * 128 =
    // 16.
    e.deviazione = rapporto(s.TempoBenzinaAttuale - s.TempoBenzinaRiferimento, s.TempoBenzinaRiferimento);
    e.barraGas = true;
  } else {
    s.TempoBenzinaRiferimento = Smussa(s.TempoBenzinaRiferimento, l.tempoBenzina);
    // Starts from the reference just updated, so the order matters. With a reference of 400 and a
    // reading of 480, the reference becomes 420, the current time 435 and the deviation 4.
    s.TempoBenzinaAttuale = cint(s.TempoBenzinaRiferimento * 0.75 + l.tempoBenzina * 0.25);
    e.deviazione = rapporto(s.TempoBenzinaAttuale - s.TempoBenzinaRiferimento, s.TempoBenzinaAttuale);
    e.barraBenzina = true;
    // The reference point follows the filtered one while on petrol and stays where it was once gas
    // takes over, which is what FuoriFinestra measures against.
    s.PressioneRiferimento = s.PressioneFiltrata;
    s.GiriRiferimento = s.GiriFiltrati;
  }
  return e;
}

bool FuoriFinestra(const StatoPunto& s, int32_t tolP, int32_t tolG) {
  if (s.PressioneFiltrata == -1 || s.GiriFiltrati == -1 || s.PressioneRiferimento == -1 || s.GiriRiferimento == -1)
    return false;
  // Differences are taken in 64 bits so that extreme readings or tolerances cannot overflow. A
  // difference equal to the tolerance is still inside.
  const int64_t dp = static_cast<int64_t>(s.PressioneFiltrata) - s.PressioneRiferimento;
  const int64_t dg = static_cast<int64_t>(s.GiriFiltrati) - s.GiriRiferimento;
  return dp > tolP || dp < -static_cast<int64_t>(tolP) || dg > tolG || dg < -static_cast<int64_t>(tolG);
}

int32_t ValoreBarra(int32_t deviazione) {
  // A deviation of 16 gives 144, and -200 stops at 0.
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(deviazione) + 128, 0, 256));
}

QString TestoDeviazione(int32_t valoreBarra) {
  // Works back from the clamped bar value, so the text stays within -128..+128 when fed from
  // ValoreBarra.
  const int32_t d = valoreBarra - 128;
  return (d >= 0 ? QStringLiteral("+") : QString()) + QString::number(d);
}

// Needs the indices in ascending order. With 1, 2, 4, 6... and a highest index of 5 the answer is
// position 3; an index equal to the highest one does not stop the search.
int LimiteRaggiunto(const std::array<uint8_t, 12>& indici, int32_t massimo) {
  for (int k = 0; k < 12; ++k)
    if (indici[static_cast<size_t>(k)] > massimo) return k;
  return 12;
}

Tolleranze PescaTolleranze(const std::vector<std::string>& righe) {
  Tolleranze t;
  for (size_t i = 0; i < righe.size(); ++i) {
    // The marker must match the whole line exactly, and the first one found ends the search. The
    // two value lines are read independently, so one bad line does not lose the other.
    if (righe[i] != "[Tolleranze]") continue;
    if (i + 1 < righe.size())
      if (auto v = leggiIntero(righe[i + 1])) t.pressione = *v;
    if (i + 2 < righe.size())
      if (auto v = leggiIntero(righe[i + 2])) t.giri = *v;
    break;
  }
  return t;
}

std::string PercorsoMappaDefault(std::string percorso) {
  const std::string da = "-RETTA", a = "-MAPPA";
  // Replaces every occurrence, resuming after the inserted text.
  for (size_t p = percorso.find(da); p != std::string::npos; p = percorso.find(da, p + a.size()))
    percorso.replace(p, da.size(), a);
  return percorso;
}

}  // namespace config
