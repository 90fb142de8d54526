/*
 * Rebuilds a grid from the definition table, with one routine serving all three layouts and the
 * view value deciding filter, widths, pictures and final selection. Each rebuild clears the grid,
 * adds a row per accepted definition and stores the table index in the zero-width last column. Row
 * lookup later reads that index back, so it holds only while the table keeps its order. Group
 * members that are folded away still get a row, with height zero, except in the results view,
 * which ignores grouping.
 */
#include "diagnosis/ModTesterGriglie.h"

#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "core/ModGlobFunct.h"
#include "diagnosis/ModTesterSelezione.h"
#include "gui/AnsiText.h"
#include "gui/FlexGrid.h"
#include "gui/Rounding.h"
#include "gui/Twips.h"

namespace diagnosis::ModTester {

namespace {

enum class Vista { Selezione, Valori, Risultati };

bool inGriglia(const DefinizionePid& d, Vista v) {
  if (!d.Supportato) return false;
  // Being selected is not enough: without a monitor slot the PID stays out of the values view.
  if (v == Vista::Valori) return d.Monitorato && d.IndiceMonitor >= 0;
  return true;
}

const QPixmap* immagineSelezione(const DefinizionePid& d, const ImmaginiTester& im) {
  // For a fixed PID the selected flag alone picks the picture; any other PID also needs a slot to
  // show as on.
  if (PidFisso(d)) return d.Monitorato ? &im.FissoOn : &im.FissoOff;
  return d.Monitorato && d.IndiceMonitor >= 0 ? &im.On : &im.Off;
}

void compila(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella, const IntestazioneGriglia& t,
             const ImmaginiTester* immagini, Vista v) {
  // Read before the grid is cleared, so the selection view can put the user back on the same row;
  // the smaller of the two is the top of a selection dragged either way.
  const int cima = std::min(g.Row(), g.RowSel());
  g.Clear();
  g.setRedraw(false);
  g.setCols(4);
  // The values and results views give their value column room for the
  // longest status texts ("Open loop, driving conditions") and for the
  // outcome of a request that failed, taken from the names.
  const int larghezza2 = v == Vista::Selezione ? 100 : v == Vista::Valori ? 340 : 400;
  const int larghezza1 = v == Vista::Selezione ? 750 : v == Vista::Valori ? 520 : 500;
  // Shares in thousandths of the usable width. The selection view uses 950 of them, the values
  // view 960 and the results view all 1000; the zero hides the index column.
  const int fattori[4] = {100, larghezza1, larghezza2, 0};
  const double utile = LarghezzaColonne(g);
  for (int c = 0; c < 4; ++c) g.setColWidth(c, gui::roundHalfEven(utile * fattori[c] / 1000.0));
  g.setRows(1);
  g.setTextMatrix(0, 0, gui::fromAnsi(t.Pid));
  g.setTextMatrix(0, 1, gui::fromAnsi(t.Nome));
  g.setTextMatrix(0, 2, QString());
  g.setTextMatrix(0, 3, QString());
  const bool nascondeMembri = v != Vista::Risultati;
  for (size_t i = 0; i < tabella.size(); ++i) {
    const DefinizionePid& d = tabella[i];
    if (!inGriglia(d, v)) continue;
    const int r = g.Rows();
    g.setRows(r + 1);
    g.setRow(r);
    g.setCol(0);
    g.setCellAlignment(gui::flexAlignRightCenter);
    g.setText(QString::number(d.Pid) + ' ');
    if (nascondeMembri && immagini) {
      if (d.StatoGruppo == 1 || d.StatoGruppo == 2) {
        g.setCellPictureAlignment(gui::flexAlignLeftCenter);
        g.setCellPicture(d.StatoGruppo == 1 ? immagini->GruppoChiuso : immagini->GruppoAperto);
      }
    }
    g.setCol(1);
    g.setCellAlignment(gui::flexAlignLeftCenter);
    g.setText(' ' + gui::fromAnsi(TestoColonna(d.Nomi, t.Colonna)));
    g.setCol(2);
    if (v == Vista::Selezione) g.setCellPictureAlignment(gui::flexAlignCenterCenter);
    else g.setCellAlignment(gui::flexAlignLeftCenter);
    g.setText(QString());
    // The table index, not the row number: skipped definitions make them differ. If entries 0 and
    // 1 are unsupported, row 1 holds 2.
    g.setTextMatrix(r, 3, QString::number(static_cast<qulonglong>(i)));
    // The row is kept at no height instead of being left out, so it still counts in the row total
    // and carries its index. It gets no on/off picture.
    if (nascondeMembri && d.StatoGruppo == 3) {
      g.setRowHeight(r, 0);
    } else if (v == Vista::Selezione && immagini) {
      g.setCellPicture(*immagineSelezione(d, *immagini));
    }
  }
  // A list left empty says why, across the name and value columns: the
  // user cannot tell an empty list from one still to come.
  if (g.Rows() == 1 && v != Vista::Risultati) {
    const bool supportati = std::any_of(tabella.begin(), tabella.end(), [](const DefinizionePid& d) { return d.Supportato; });
    const std::string perche = !supportati ? t.SenzaPid : v == Vista::Valori ? t.SenzaScelta : std::string();
    if (!perche.empty()) {
      g.setRows(2);
      // The name column takes over the value column's width before that one is closed, so the
      // total stays the same and the message has room. This row is given no index in column 3.
      g.setColWidth(1, g.ColWidth(1) + g.ColWidth(2));
      g.setColWidth(2, 0);
      g.setRow(1);
      g.setCol(1);
      g.setCellAlignment(gui::flexAlignLeftCenter);
      g.setText(' ' + gui::fromAnsi(perche));
    }
  }
  // Every column is a data column: none may stay scrolled out.
  g.setLeftCol(0);
  g.setRedraw(true);
  if (v == Vista::Selezione) {
    // The list may have become shorter since the row was noted; row 0 is the heading and is not
    // restored.
    if (cima >= 1 && cima < g.Rows()) {
      g.setRow(cima);
      g.setRowSel(cima);
    }
    g.setCol(0);
    // The selection spans the three visible columns and leaves out the index column, whereas the
    // other views select through the last column.
    g.setColSel(2);
  } else {
    g.setCol(0);
    g.setColSel(g.Cols() - 1);
  }
}

}  // namespace

void CompilaGrigliaSelezione(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella,
                             const IntestazioneGriglia& t, const ImmaginiTester& immagini) {
  compila(g, tabella, t, &immagini, Vista::Selezione);
}

void CompilaGrigliaValori(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella, const IntestazioneGriglia& t,
                          const ImmaginiTester& immagini) {
  compila(g, tabella, t, &immagini, Vista::Valori);
}

void CompilaGrigliaRisultati(gui::FlexGrid& g, const std::vector<DefinizionePid>& tabella,
                             const IntestazioneGriglia& t) {
  compila(g, tabella, t, nullptr, Vista::Risultati);
}

double LarghezzaColonne(const gui::FlexGrid& g) {
  const double dpi = gui::logicalDpi(&g);
  // Each column is drawn in whole pixels: one pixel a column is kept spare.
  const int riservati = 2 * g.frameWidth() + g.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &g) + 4;
  return std::max(0.0, g.Width() - gui::pixelsToTwips(riservati, dpi));
}

int32_t IndiceRiga(const gui::FlexGrid& g, int riga, size_t dimensioneTabella) {
  if (riga < 1 || riga >= g.Rows() || g.Cols() < 4) return -1;
  int32_t k = -1;
  if (!ModGlobFunct::InteroDecimale(gui::toAnsi(g.TextMatrix(riga, 3)), k)) return -1;
  // Checked against the size the caller passes now, so an index left from a longer table gives -1
  // instead of reading past the end.
  return k >= 0 && static_cast<size_t>(k) < dimensioneTabella ? k : -1;
}

}  // namespace diagnosis::ModTester
