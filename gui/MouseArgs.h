#pragma once
// The runtime's mouse and key arguments: button 1 left, 2 right, 4 middle;
// shift mask 1 Shift, 2 Ctrl, 4 Alt; positions in twips.
#include <QMouseEvent>

namespace gui {

int vbButton(Qt::MouseButton b);
int vbButtons(Qt::MouseButtons b);
int shiftMask(Qt::KeyboardModifiers m);

struct MouseArgs {
  int Button = 0;
  int Shift = 0;
  double X = 0;  // twips, from the control's top-left corner
  double Y = 0;
};

MouseArgs mouseArgs(const QMouseEvent* e, const QWidget* w, bool moving = false);

}  // namespace gui
