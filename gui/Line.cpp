/*
 * Draws a straight line as a widget of its own, placed in its parent by the two end points.
 * Changes to points or width go through applyBox(), which recomputes the geometry, while colour,
 * style and mode only repaint. paintEvent() converts the same twips again and relies on the
 * position applyBox() set.
 */
#include "gui/Line.h"

#include <QPainter>
#include <cmath>

namespace gui {

Line::Line(QWidget* parent) : QWidget(parent), Control(ControlKind::Line) {
  // The box of a slanted line covers much more than the line, so mouse events must pass through to
  // what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void Line::setPoints(double x1, double y1, double x2, double y2) {
  if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  applyBox();
}

void Line::setBorderColor(BgrColor c) { if (c != color_) { color_ = c; update(); } }
void Line::setBorderWidth(int px) { if (px != width_) { width_ = std::max(1, px); applyBox(); } }
void Line::setBorderStyle(int style) { if (style != style_) { style_ = style; update(); } }
void Line::setDrawMode(int mode) { if (mode != drawMode_) { drawMode_ = mode; update(); } }

void Line::applyBox() {
  // The widget covers the line's bounding box plus the pen.
  const double dpi = logicalDpi(this);
  // With width 1 and ends at pixels 10 and 50, the box starts at 9 and is 43 wide, covering 9 to
  // 51.
  const int pad = width_;
  const int ax = twipsToPixels(std::min(x1_, x2_), dpi), ay = twipsToPixels(std::min(y1_, y2_), dpi);
  const int bx = twipsToPixels(std::max(x1_, x2_), dpi), by = twipsToPixels(std::max(y1_, y2_), dpi);
  setGeometry(ax - pad, ay - pad, bx - ax + 2 * pad + 1, by - ay + 2 * pad + 1);
  update();
}

void Line::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (drawMode_ == 9) p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  QPen pen(fromBgr(color_), width_);
  pen.setStyle(style_ == 3 ? Qt::DotLine : style_ == 2 ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
  const double dpi = logicalDpi(this);
  const QPoint o = pos();
  // The points are in the parent's coordinates, so the widget's position is taken off after
  // rounding, which matches the rounding in applyBox().
  const QPoint a(twipsToPixels(x1_, dpi) - o.x(), twipsToPixels(y1_, dpi) - o.y());
  const QPoint b(twipsToPixels(x2_, dpi) - o.x(), twipsToPixels(y2_, dpi) - o.y());
  p.drawLine(a, b);
}

}  // namespace gui
