/*
 * Paints a group box by hand: the border first, then the caption over it, with each setter asking
 * for a repaint.
 */
#include "gui/Frame.h"

#include <QPainter>

namespace gui {

Frame::Frame(QWidget* parent) : QWidget(parent), Control(ControlKind::Frame) { setAutoFillBackground(true); }

void Frame::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void Frame::setBorderStyle(int style) {
  border_ = style == 1 ? 1 : 0;
  update();
}

void Frame::applyColors() {
  Control::applyColors();
  update();
}

void Frame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  // Lowers the top edge to the caption's middle: a 16 pixel font height puts it at 8.
  const int top = caption_.isEmpty() ? 0 : fm.height() / 2;
  if (border_) {
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, top, -1, -1));
  }
  if (caption_.isEmpty()) return;
  const QRect text(8, 0, fm.horizontalAdvance(caption_) + 6, fm.height());
  // Erases the border behind the caption, so it must follow drawRect.
  p.fillRect(text, palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

}  // namespace gui
