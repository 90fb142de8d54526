/*
 * Paints one geometric figure inside the widget's rectangle. The setters only store a value and
 * ask for a repaint; paintEvent then derives everything afresh from the stored fields, so no
 * setter depends on another or on call order. Mouse events pass through to whatever lies beneath.
 */
#include "gui/Shape.h"

#include <QPainter>

namespace gui {

Shape::Shape(QWidget* parent) : QWidget(parent), Control(ControlKind::Shape) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

#define KVR_SETTER(fn, member, type) \
  void Shape::fn(type v) {           \
    if (v == member) return;         \
    member = v;                      \
    update();                        \
  }
// Setting the value already held returns early, so it costs no repaint.
KVR_SETTER(setShape, shape_, int)
KVR_SETTER(setFillStyle, fillStyle_, int)
KVR_SETTER(setFillColor, fillColor_, BgrColor)
KVR_SETTER(setBorderColor, borderColor_, BgrColor)
KVR_SETTER(setBorderWidth, borderWidth_, int)
KVR_SETTER(setBorderStyle, borderStyle_, int)
KVR_SETTER(setDrawMode, drawMode_, int)
KVR_SETTER(setBackStyle, backStyle_, int)
#undef KVR_SETTER

void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, shape_ >= vbShapeOval);
  if (drawMode_ == vbMaskPen) p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  const int bw = borderStyle_ == vbBSNone ? 0 : std::max(1, borderWidth_);
  // The pen is centred on the outline, so the figure is inset by half the border: width 3 insets
  // by 1.5 and the stroke stays inside the widget.
  QRectF r = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0);
  if (shape_ == vbShapeSquare || shape_ == vbShapeCircle || shape_ == vbShapeRoundedSquare) {
    const qreal side = std::min(r.width(), r.height());
    // The square is centred in the longer direction: a 99 x 59 area gives side 59 with 20 left
    // free on each side.
    r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
  }
  QPen pen(Qt::NoPen);
  if (bw > 0) {
    pen = QPen(fromBgr(borderColor_), bw);
    pen.setStyle(borderStyle_ == vbBSDash ? Qt::DashLine : borderStyle_ == vbBSDot ? Qt::DotLine : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
  }
  p.setPen(pen);
  // The opaque back first, then the fill pattern over it.
  auto draw = [&](const QBrush& brush) {
    p.setBrush(brush);
    // A sixth of the smaller side, but no larger than 225 twips: the corner
    // of a tall panel must not cut into the captions placed in it.
    const qreal radius = std::min(std::min(r.width(), r.height()) / 6, logicalDpiX() * 225.0 / 1440.0);
    if (shape_ == vbShapeOval || shape_ == vbShapeCircle) p.drawEllipse(r);
    else if (shape_ >= vbShapeRoundedRectangle) p.drawRoundedRect(r, radius, radius);
    else p.drawRect(r);
  };
  if (backStyle_ == 1 && BackColor() != kNoColor) draw(fromBgr(BackColor()));
  // Indexed by the FillStyle value, so the order must follow the enum; the clamp below turns 9
  // into 7 and -1 into 0.
  static const Qt::BrushStyle kPattern[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                                            Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern,
                                            Qt::DiagCrossPattern};
  const Qt::BrushStyle style = kPattern[std::clamp(fillStyle_, 0, 7)];
  draw(QBrush(fromBgr(fillColor_), style));
}

}  // namespace gui
