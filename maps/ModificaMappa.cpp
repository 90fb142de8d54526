/*
 * Edits the gas map as a grid of text cells, where row 0 and column 0 hold the axes and cell (r,
 * c) stands for mappa[r - 1][c - 1]. The map's bytes are loaded into the cells, the edits parse
 * and rewrite the texts, and CaricaGrigliaInMatrice turns them back into bytes. Edits by load band
 * finish by recomputing the two transition rows at each band limit, and moving a limit reuses that
 * last step. Texts are read and written with the caller's decimal separator.
 */
#include "maps/ModificaMappa.h"

#include <algorithm>
#include <cmath>

#include "gui/FlexGrid.h"
#include "gui/NumberText.h"
#include "gui/Rounding.h"

namespace maps {

namespace {

constexpr int kUltimaRigaMappa = kRigheGriglia - 1;
constexpr int kUltimaColonnaMappa = kColonneGriglia - 1;

// A cell's number; a cell that is no number counts as 0.
double numeroCella(const CelleGriglia& celle, int r, int c, const QString& sep) {
  return gui::parseUserNumber(celle.Testo(r, c).trimmed(), sep).value_or(0.0);
}

// Cells hold whole numbers far inside these bounds; held there so that no
// reading from outside overflows a conversion.
double entroLimiti(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e9, 1e9); }

int32_t interoCella(const CelleGriglia& celle, int r, int c, const QString& sep) {
  return static_cast<int32_t>(gui::roundHalfEven(entroLimiti(numeroCella(celle, r, c, sep))));
}

void scriviNumero(CelleGriglia& celle, int r, int c, double v, const QString& sep) {
  celle.Imposta(r, c, gui::numberToText(entroLimiti(v), sep));
}

bool rigaDati(int r) { return r >= 1 && r <= kUltimaRigaMappa; }

}  // namespace

QString CelleInMemoria::Testo(int riga, int colonna) const {
  if (riga < 0 || riga >= kRigheGriglia || colonna < 0 || colonna >= kColonneGriglia) return {};
  return t_[static_cast<size_t>(riga)][static_cast<size_t>(colonna)];
}

void CelleInMemoria::Imposta(int riga, int colonna, const QString& testo) {
  if (riga < 0 || riga >= kRigheGriglia || colonna < 0 || colonna >= kColonneGriglia) return;
  t_[static_cast<size_t>(riga)][static_cast<size_t>(colonna)] = testo;
}

void CaricaAssiInMatrice(CelleGriglia& celle, const std::array<uint8_t, 24>& asseRpm,
                         const std::array<uint8_t, 23>& asseTInj, const QString& separatore) {
  // Axis byte 84 becomes 84 * 128 / 1000 = 10.752, shown with one decimal as 10.8.
  for (int r = 1; r <= 23; ++r)
    celle.Imposta(r, 0, gui::numberToText(gui::roundHalfEven(asseTInj[static_cast<size_t>(r - 1)] * 128 / 1000.0, 1),
                                          separatore));
  for (int c = 1; c <= 24; ++c)
    celle.Imposta(0, c, gui::numberToText(gui::roundHalfEven(asseRpm[static_cast<size_t>(c - 1)] * 64 / 10.0), separatore));
}

void CaricaMatriceInGriglia(CelleGriglia& celle, const ModBlck::MappaGas& mappa, uint8_t fattore) {
  // A factor of 0 counts as 1, which avoids a division by zero. With factor 2 a byte of 129 is
  // shown as 64, because 64.5 rounds to the even number.
  const double f = fattore == 0 ? 1.0 : fattore;
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 24; ++c)
      celle.Imposta(r, c,
                    QString::number(static_cast<int>(gui::roundHalfEven(
                        mappa[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] / f))));
}

void CaricaGrigliaInMatrice(const CelleGriglia& celle, ModBlck::MappaGas& mappa, uint8_t divisore,
                            const QString& separatore) {
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 24; ++c) {
      // The product is cut to a whole number, not the cell, so 64.5 with divisor 2 gives 129. The
      // clamp comes before the narrowing, which would otherwise turn 300 into 44.
      const double v = std::floor(entroLimiti(numeroCella(celle, r, c, separatore) * divisore));
      mappa[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}

void ModificaValoriGrigliaLibera(CelleGriglia& celle, const Rettangolo& sel, int32_t operazione, float valore,
                                 uint8_t divisore, const QString& separatore) {
  if (operazione < 1 || operazione > 3) return;
  // A selection can run in either direction, so its ends are sorted; the lower bound of 1 keeps
  // the headers out of the edit.
  const int r1 = std::max(1, std::min(sel.Row, sel.RowSel)), r2 = std::min(kUltimaRigaMappa, std::max(sel.Row, sel.RowSel));
  const int c1 = std::max(1, std::min(sel.Col, sel.ColSel)), c2 = std::min(kUltimaColonnaMappa, std::max(sel.Col, sel.ColSel));
  const double div = divisore == 0 ? 1.0 : divisore;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const double vecchio = entroLimiti(numeroCella(celle, r, c, separatore));
      if (operazione == 1) {
        // The result is not held to 0..255 here; CaricaGrigliaInMatrice does that when the cells
        // go back into the map.
        scriviNumero(celle, r, c, vecchio + valore, separatore);
      } else if (operazione == 3) {
        celle.Imposta(r, c, gui::numberToText(valore, separatore, gui::Precision::Single));
      } else {
        // The percentage is rounded in map units: 50 with divisor 2 and 3 percent gives 103, so
        // the cell becomes 51.5. With divisor 1, 40 plus 1 percent rounds back to 40, and the step
        // below makes it 41.
        const double n = gui::roundHalfEven(vecchio * div * (valore / 100.0 + 1.0));
        double nuovo = n / div;
        // A percentage too small to change the whole number still moves it.
        if (gui::roundHalfEven(nuovo) == gui::roundHalfEven(vecchio)) nuovo += valore >= 0 ? 1 : -1;
        scriviNumero(celle, r, c, nuovo, separatore);
      }
    }
}

void ModificaValoriGrigliaFasce(CelleGriglia& celle, int b2, int b3, int32_t fascia, int32_t operazione,
                                int32_t valore, const QString& separatore) {
  if (operazione != 0) {
    // The range starts out empty, so a band number other than 1, 2 or 3 changes no band rows.
    int da = 1, a = 0;
    if (fascia == 1) da = 1, a = b2;
    if (fascia == 2) da = b2 + 1, a = b3;
    if (fascia == 3) da = b3 + 1, a = kUltimaRigaMappa;
    da = std::max(da, 1);
    a = std::min(a, kUltimaRigaMappa);
    for (int c = 1; c <= kUltimaColonnaMappa; ++c)
      for (int r = da; r <= a; ++r) {
        const double vecchio = interoCella(celle, r, c, separatore);
        if (operazione == 1) scriviNumero(celle, r, c, vecchio + valore, separatore);
        if (operazione == 3) scriviNumero(celle, r, c, valore, separatore);
        if (operazione == 2) scriviNumero(celle, r, c, gui::roundHalfEven(vecchio * (valore / 100.0 + 1.0)), separatore);
      }
    for (int r = 1; r <= kUltimaRigaMappa; ++r)
      for (int c = 1; c <= kUltimaColonnaMappa; ++c) {
        // The values are limited before the transitions are drawn, so these interpolate between
        // numbers already within 0..255 and stay there.
        const double v = numeroCella(celle, r, c, separatore);
        if (v > 255) scriviNumero(celle, r, c, 255, separatore);
        if (v < 0) scriviNumero(celle, r, c, 0, separatore);
      }
  }
  // Limits read from an ECU may lie anywhere: a limit whose rows are not
  // all in the map has no transition to draw.
  for (int limite : {b2, b3}) {
    if (!rigaDati(limite - 1) || !rigaDati(limite + 2)) continue;
    for (int c = 1; c <= kUltimaColonnaMappa; ++c) {
      // The rows just outside the transition are its fixed ends. With 100 and 110 there, e is 3
      // and the two rows between become 103 and 106, replacing whatever the edit wrote in them.
      const int32_t lo = interoCella(celle, limite - 1, c, separatore);
      const int32_t hi = interoCella(celle, limite + 2, c, separatore);
      const int32_t e = static_cast<int32_t>(gui::roundHalfEven((hi - lo) / 3.0));
      scriviNumero(celle, limite, c, lo + e, separatore);
      scriviNumero(celle, limite + 1, c, lo + 2 * e, separatore);
    }
  }
}

bool SpostaLimiteFascia(CelleGriglia& celle, ModBlck::Configurazione16& configurazione, int32_t limite, bool su,
                        const QString& separatore) {
  // The limits are moved in local copies, so a refused move leaves both the configuration and the
  // cells unchanged.
  int b2 = configurazione[2], b3 = configurazione[3];
  int& l = limite == 6 ? b2 : b3;
  if (limite != 6 && limite != 7) return false;
  int scritta, sorgente;
  // The row that leaves the transition takes the values of the plain band row beside it. Moving
  // limit 8 up copies row 7 into row 8 and makes the limit 9; rows 9 and 10 are then recomputed
  // between rows 8 and 11, so the copy must come first.
  if (su) {
    scritta = l;
    sorgente = l - 1;
    ++l;
  } else {
    scritta = l + 1;
    sorgente = l + 2;
    --l;
  }
  // The bands keep at least three rows between the limits, and the limits
  // stay within 2..21 so both transitions lie inside the map.
  if (b3 - b2 < 3 || b2 < 2 || b3 > 21 || !rigaDati(scritta) || !rigaDati(sorgente)) return false;
  for (int c = 1; c <= kUltimaColonnaMappa; ++c) celle.Imposta(scritta, c, celle.Testo(sorgente, c));
  configurazione[2] = static_cast<uint8_t>(b2);
  configurazione[3] = static_cast<uint8_t>(b3);
  // Operation 0 only redraws the transitions. With the limits at least three rows apart, b3 - 1 is
  // never below b2 + 2, so neither transition reads a row the other one writes.
  ModificaValoriGrigliaFasce(celle, b2, b3, 1, 0, 0, separatore);
  return true;
}

int IncollaTesto(CelleGriglia& celle, int riga, int colonna, const QString& testo, const QString& separatore) {
  std::vector<std::vector<QString>> righe = gui::splitPastedCells(testo);
  // The grid's own copy: the header line goes, and each row's header.
  const bool copiaGriglia = testo.startsWith(QLatin1Char('\t'));
  if (copiaGriglia && !righe.empty()) righe.erase(righe.begin());
  int scritte = 0;
  for (size_t i = 0; i < righe.size(); ++i) {
    const size_t primo = copiaGriglia ? 1 : 0;
    for (size_t j = primo; j < righe[i].size(); ++j) {
      const int r = riga + static_cast<int>(i);
      const int c = colonna + static_cast<int>(j - primo);
      if (r > kUltimaRigaMappa || c > kUltimaColonnaMappa || r < 1 || c < 1) continue;
      const std::optional<double> v = gui::parseUserNumber(righe[i][j].trimmed(), separatore);
      // Text that is no number leaves its cell as it was and is not counted; its neighbours do not
      // shift, since each target comes from i and j.
      if (!v) continue;
      const double n = std::clamp(gui::roundHalfEven(entroLimiti(*v)), 0.0, 255.0);
      celle.Imposta(r, c, QString::number(static_cast<int>(n)));
      ++scritte;
    }
  }
  return scritte;
}

}  // namespace maps
