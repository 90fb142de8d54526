#pragma once
// What a grid shows highlighted, read from the pixels it paints (not from
// its selection), and the texts of its cells: a test of a grid page compares
// the cells a user sees marked with the cells an edit then changed.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "gui/Colors.h"
#include "gui/FlexGrid.h"

namespace kvrtest {

using Celle = std::set<std::pair<int, int>>;

// The rectangle of cells from (r1, c1) to (r2, c2), either direction.
inline Celle Rettangolo(int r1, int c1, int r2, int c2) {
  Celle s;
  for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
    for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c) s.insert({r, c});
  return s;
}

// True when most of a cell's inside (its text is the lesser part) shows a
// colour the predicate takes for the highlight; pixel by pixel, so a cell
// painted with a gradient counts as one colour.
inline bool CellaEvidenziata(const QImage& im, const QRect& cella,
                             const std::function<bool(const QColor&)>& evidenziata) {
  const QRect dentro = cella.adjusted(2, 2, -3, -3).intersected(im.rect());
  int si = 0, tutti = 0;
  for (int y = dentro.top(); y <= dentro.bottom(); ++y)
    for (int x = dentro.left(); x <= dentro.right(); ++x, ++tutti)
      if (evidenziata(im.pixelColor(x, y))) ++si;
  return tutti > 0 && 2 * si > tutti;
}

// The shown cells whose colour the predicate takes for the highlight.
inline Celle CelleEvidenziate(gui::FlexGrid& g, const std::function<bool(const QColor&)>& evidenziata) {
  const QImage im = g.viewport()->grab().toImage();
  Celle s;
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Cols(); ++c) {
      const QRect cella = g.cellRect(r, c);
      if (cella.width() > 5 && cella.height() > 5 && im.rect().contains(cella.center()) &&
          CellaEvidenziata(im, cella, evidenziata))
        s.insert({r, c});
    }
  return s;
}

// A drag with the left button held: pressed at the first point, moved
// through the others, released at the last.
inline void Trascina(QWidget* w, const std::vector<QPoint>& punti) {
  QTest::mousePress(w, Qt::LeftButton, {}, punti.front());
  for (size_t i = 1; i < punti.size(); ++i) QTest::mouseMove(w, punti[i]);
  QTest::mouseRelease(w, Qt::LeftButton, {}, punti.back());
}

// The contrast ratio between a cell's digits and their ground as painted:
// the ground is the colour of the middle luminance of the cell's inside
// (the digits are the lesser part), the digits the pixel farthest from it.
inline double ContrastoCella(const QImage& im, const QRect& cella) {
  const QRect dentro = cella.adjusted(2, 2, -3, -3).intersected(im.rect());
  std::vector<std::pair<double, QColor>> pixel;
  for (int y = dentro.top(); y <= dentro.bottom(); ++y)
    for (int x = dentro.left(); x <= dentro.right(); ++x) {
      const QColor c = im.pixelColor(x, y);
      pixel.emplace_back(gui::relativeLuminance(c), c);
    }
  if (pixel.empty()) return 0;
  std::sort(pixel.begin(), pixel.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto& fondo = pixel[pixel.size() / 2];
  const auto& cifre = fondo.first - pixel.front().first > pixel.back().first - fondo.first ? pixel.front() : pixel.back();
  return gui::contrastRatio(fondo.second, cifre.second);
}

// Yellow in any of the shades the pages use for the marked cells.
inline bool Giallo(const QColor& c) { return c.red() > 200 && c.green() > 180 && c.blue() < 200; }

inline std::map<std::pair<int, int>, QString> TestiGriglia(const gui::FlexGrid& g) {
  std::map<std::pair<int, int>, QString> t;
  for (int r = 0; r < g.Rows(); ++r)
    for (int c = 0; c < g.Cols(); ++c) t[{r, c}] = g.TextMatrix(r, c);
  return t;
}

// The cells whose text differs between two readings.
inline Celle CelleCambiate(const std::map<std::pair<int, int>, QString>& prima,
                           const std::map<std::pair<int, int>, QString>& dopo) {
  Celle s;
  for (const auto& [k, v] : dopo)
    if (auto it = prima.find(k); it == prima.end() || it->second != v) s.insert(k);
  return s;
}

// The cells an edit changes: the grid's texts before and after it.
inline Celle CelleCambiateDa(const gui::FlexGrid& g, const std::function<void()>& modifica) {
  const auto prima = TestiGriglia(g);
  modifica();
  return CelleCambiate(prima, TestiGriglia(g));
}

// The cells shown yellow (the current cell) or in the grid's selection
// colour (the rest of a range).
inline Celle CelleGialleOSelezionate(gui::FlexGrid& g) {
  const QColor selezione = gui::fromBgr(g.BackColorSel());
  return CelleEvidenziate(g, [selezione](const QColor& c) { return Giallo(c) || c == selezione; });
}

}  // namespace kvrtest
