/*
 * Drawing calls paint into an off-screen image in twips and request an update; paintEvent then
 * copies that image to the widget, so drawings survive repaints. Each drawing call, resize and
 * paint first goes through ensureSurface, which fits the image to the area inside the border. The
 * picture set by setPicture is kept apart from the image and laid over it at paint time. Mouse
 * events are turned into MouseArgs and passed on as signals.
 */
#include "gui/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/MouseArgs.h"

namespace gui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), Control(ControlKind::PictureBox) {
  // Qt no longer clears the widget before a paint, so paintEvent must cover every pixel: the
  // surface fills the inside and the frame the border.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor PictureBox::background() const { return fromBgr(BackColor() == kNoColor ? vbButtonFace : BackColor()); }

// The result is relative to the surface, so the border is not added; at 96 dpi 1440 twips become
// 96 pixels.
QPointF PictureBox::px(double x, double y) const {
  const double dpi = logicalDpi(this);
  return {x * dpi / kTwipsPerInch, y * dpi / kTwipsPerInch};
}

double PictureBox::ScaleWidth() const { return pixelsToTwips(width() - 2 * border_, logicalDpi(this)); }
double PictureBox::ScaleHeight() const { return pixelsToTwips(height() - 2 * border_, logicalDpi(this)); }

void PictureBox::ensureSurface() {
  // A painter cannot work on an empty image, so a box with no room inside its border still gets
  // one pixel.
  const QSize inner = (size() - QSize(2 * border_, 2 * border_)).expandedTo(QSize(1, 1));
  if (surface_.size() == inner) return;
  QImage next(inner, QImage::Format_RGB32);
  next.fill(background());
  // The drawing stays where it was; a larger box shows new background.
  if (!surface_.isNull()) {
    // Shrinking crops for good: from 100 to 50 pixels wide and back, the right half returns as
    // plain background.
    QPainter p(&next);
    p.drawImage(0, 0, surface_);
  }
  surface_ = std::move(next);
}

void PictureBox::Cls() {
  ensureSurface();
  surface_.fill(background());
  update();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, BgrColor color, int widthPx, bool dotted) {
  ensureSurface();
  QPainter p(&surface_);
  p.setPen(QPen(fromBgr(color), std::max(1, widthPx), dotted ? Qt::DotLine : Qt::SolidLine));
  p.drawLine(px(x1, y1), px(x2, y2));
  update();
}

void PictureBox::PSet(double x, double y, BgrColor color) {
  ensureSurface();
  const QPointF p = px(x, y);
  const QPoint ip(static_cast<int>(p.x()), static_cast<int>(p.y()));
  // Points outside the surface are dropped, as setPixelColor needs a position inside the image.
  if (surface_.rect().contains(ip)) surface_.setPixelColor(ip, fromBgr(color));
  update();
}

void PictureBox::FilledBox(double x1, double y1, double x2, double y2, BgrColor color) {
  ensureSurface();
  QPainter p(&surface_);
  // Normalizing lets the two corners come in either order.
  p.fillRect(QRectF(px(x1, y1), px(x2, y2)).normalized(), fromBgr(color));
  update();
}

void PictureBox::PaintPicture(const QPixmap& picture, double x, double y, double width, double height) {
  ensureSurface();
  QPainter p(&surface_);
  p.drawPixmap(QRectF(px(x, y), px(x + width, y + height)).toRect(), picture);
  update();
}

void PictureBox::setPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

void PictureBox::setBorderStyle(int style) {
  // No resize event follows, so the surface is refitted at the next paint or drawing call.
  border_ = style == 1 ? 1 : 0;
  update();
}

void PictureBox::applyColors() {
  Control::applyColors();
  // The background is part of the image's pixels, so new colours show only after a refill, which
  // also erases the drawing.
  Cls();
}

void PictureBox::resizeEvent(QResizeEvent*) {
  // Refitted before the signal, so a Resize handler draws on the new size.
  ensureSurface();
  emit Resize();
}

void PictureBox::paintEvent(QPaintEvent*) {
  ensureSurface();
  QPainter p(this);
  p.drawImage(border_, border_, surface_);
  if (!picture_.isNull()) p.drawPixmap(border_, border_, picture_);
  if (border_) {
    p.setPen(QColor(100, 100, 100));
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size, hence
    // the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  emit Paint();
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this, true);
  emit MouseMove(a.Button, a.Shift, a.X, a.Y);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  // Click follows MouseUp, and only when the button is released inside the box.
  if (rect().contains(e->position().toPoint())) emit Click();
}

}  // namespace gui
