#include "gui/ScrollBar.h"

#include <QKeyEvent>

#include "gui/Keyboard.h"
#include "gui/MouseArgs.h"

namespace gui {

ScrollBar::ScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent), Control(ControlKind::ScrollBar) {
  // Without tracking, valueChanged comes once at the end of a drag and
  // sliderMoved follows the thumb: the runtime's Change and Scroll.
  setTracking(false);
  connect(this, &QAbstractSlider::valueChanged, this, [this] { emit Change(); });
  connect(this, &QAbstractSlider::sliderMoved, this, [this] { emit Scroll(); });
}

void ScrollBar::setMin(int v) { setMinimum(v); }
void ScrollBar::setMax(int v) { setMaximum(v); }
void ScrollBar::setValue(int v) { QScrollBar::setValue(v); }

void ScrollBar::keyPressEvent(QKeyEvent* e) {
  int code = vbKeyCode(e);
  emit KeyDown(code, shiftMask(e->modifiers()));
  if (code == 0) return;
  QScrollBar::keyPressEvent(e);
}

void ScrollBar::keyReleaseEvent(QKeyEvent* e) {
  QScrollBar::keyReleaseEvent(e);
  if (e->isAutoRepeat()) return;
  int code = vbKeyCode(e);
  emit KeyUp(code, shiftMask(e->modifiers()));
}

}  // namespace gui
