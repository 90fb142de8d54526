/*
 * Turns Qt's slider events into the control's own signals. Tracking is off, so Change waits for
 * the end of a drag while Scroll follows the thumb.
 */
#include "gui/Slider.h"

#include <QKeyEvent>

#include "gui/Keyboard.h"
#include "gui/MouseArgs.h"

namespace gui {

Slider::Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent), Control(ControlKind::Slider) {
  setTracking(false);
  setTickPosition(QSlider::TicksBelow);
  connect(this, &QAbstractSlider::valueChanged, this, [this] { emit Change(); });
  connect(this, &QAbstractSlider::sliderMoved, this, [this] { emit Scroll(); });
}

void Slider::mouseReleaseEvent(QMouseEvent* e) {
  // The base class goes first: it commits the dragged value, so Change precedes MouseUp.
  QSlider::mouseReleaseEvent(e);
  const MouseArgs a = mouseArgs(e, this);
  emit MouseUp(a.Button, a.Shift, a.X, a.Y);
}

void Slider::keyReleaseEvent(QKeyEvent* e) {
  QSlider::keyReleaseEvent(e);
  if (e->isAutoRepeat()) return;
  int code = vbKeyCode(e);
  emit KeyUp(code, shiftMask(e->modifiers()));
}

}  // namespace gui
