/*
 * Shows a plain-text caption and reports mouse actions in the runtime's terms. Caption and font
 * changes pass through fitToText() while AutoSize is on, which resizes the label through the
 * control's twips-based Move(). The mouse handlers share pressed_, so that a Click needs both a
 * press and a release on the label.
 */
#include "gui/Label.h"

#include <QFontMetrics>
#include <QMouseEvent>

#include "gui/MouseArgs.h"

namespace gui {

Label::Label(QWidget* parent) : QLabel(parent), Control(ControlKind::Label) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setOpenExternalLinks(false);
  setWordWrap(true);
  setAlignment(0);
  setAutoFillBackground(true);
}

void Label::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  setText(caption);
  if (autoSize_) fitToText();
}

void Label::setBackStyle(int style) {
  const bool opaque = style != 0;
  if (opaque == opaque_) return;
  opaque_ = opaque;
  setAutoFillBackground(opaque_);
  update();
}

void Label::setBorderStyle(int style) {
  setFrameShape(style == 1 ? QFrame::Box : QFrame::NoFrame);
  setLineWidth(1);
}

void Label::setAlignment(int alignment) {
  const Qt::Alignment h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  QLabel::setAlignment(h | Qt::AlignTop);
}

// Wrapping goes off first so that the size hint follows the unwrapped lines. Turning AutoSize off
// brings wrapping back but keeps the current size.
void Label::setAutoSize(bool on) {
  autoSize_ = on;
  setWordWrap(!on);
  if (on) fitToText();
}

// Measures with the same alignment and wrap flags and the same margins as the caption; a single
// word wider than the label therefore fails on width.
bool Label::fitsText(const QString& text, const QFont& font) const {
  const QRect dove = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
  const QRect serve = QFontMetrics(font).boundingRect(dove, flags, text);
  return serve.width() <= dove.width() && serve.height() <= dove.height();
}

void Label::fitToText() {
  const QSize px = sizeHint();
  const double dpi = logicalDpi(this);
  Move(Left(), Top(), pixelsToTwips(px.width(), dpi), pixelsToTwips(px.height(), dpi));
}

void Label::applyColors() {
  Control::applyColors();
  // Set after the base call so that opaque_ has the last word on the background.
  setAutoFillBackground(opaque_);
}

void Label::applyFont() {
  Control::applyFont();
  if (autoSize_) fitToText();
}

void Label::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  const MouseArgs a = mouseArgs(e, this);
  emit MouseDown(a.Button, a.Shift, a.X, a.Y);
}

void Label::mouseMoveEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this, true);
  emit MouseMove(a.Button, a.Shift, a.X, a.Y);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
  // MouseUp precedes Click, and a release outside the label gives MouseUp alone.
  if (pressed_ && rect().contains(e->position().toPoint())) emit Click();
  pressed_ = false;
}

// The press is not recorded here, so the release that ends a double click emits MouseUp but no
// second Click.
void Label::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }

}  // namespace gui
