/*
 * Converts Qt's mouse events, buttons and modifiers into the runtime's numbers, with positions
 * scaled to twips by the widget's resolution.
 */
#include "gui/MouseArgs.h"

#include "gui/Twips.h"

namespace gui {

int vbButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

int vbButtons(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shiftMask(Qt::KeyboardModifiers m) {
  // Keypad and AltGr carry no bit of their own.
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

MouseArgs mouseArgs(const QMouseEvent* e, const QWidget* w, bool moving) {
  MouseArgs a;
  // Qt names no single button for a move, so moves report the sum of those held: left and right
  // together give 3.
  a.Button = moving ? vbButtons(e->buttons()) : vbButton(e->button());
  a.Shift = shiftMask(e->modifiers());
  const double dpi = logicalDpi(w);
  a.X = pixelsToTwips(e->position().x(), dpi);
  a.Y = pixelsToTwips(e->position().y(), dpi);
  return a;
}

}  // namespace gui
