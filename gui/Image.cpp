/*
 * Shows a pixmap scaled to the widget or at its own size, and turns Qt mouse events into the
 * control's signals. A new picture may also resize the widget, depending on Stretch.
 */
#include "gui/Image.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/MouseArgs.h"

namespace gui {

Image::Image(QWidget* parent) : QWidget(parent), Control(ControlKind::Image) {
  setAttribute(Qt::WA_NoSystemBackground);
}

void Image::setPicture(const QPixmap& picture) {
  // Copies of one pixmap share a key, so setting the same picture again costs nothing; the same
  // file loaded twice gives different keys and repaints.
  if (picture.cacheKey() == picture_.cacheKey()) return;
  picture_ = picture;
  // Without Stretch the control takes the picture's size, as the runtime's.
  if (!stretch_ && !picture_.isNull()) {
    const double dpi = logicalDpi(this);
    Move(Left(), Top(), pixelsToTwips(picture_.width(), dpi), pixelsToTwips(picture_.height(), dpi));
  }
  update();
}

void Image::setStretch(bool on) {
  if (on == stretch_) return;
  stretch_ = on;
  update();
}

bool Image::LoadPicture(const QString& path, const QPixmap& fallback) {
  QPixmap loaded;
  const bool ok = !path.isEmpty() && loaded.load(path);
  setPicture(ok ? loaded : fallback);
  return ok;
}

void Image::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (stretch_) p.drawPixmap(rect(), picture_);
  else p.drawPixmap(0, 0, picture_);
}

void Image::mousePressEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void Image::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  // Click comes after MouseUp, and only when the button is released inside the widget; dragging
  // off cancels it.
  if (rect().contains(e->position().toPoint())) emit Click();
}

}  // namespace gui
