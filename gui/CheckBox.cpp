/*
 * Limits Value to 0..2 and raises Click only when showValue reports a change; Qt's own toggling
 * goes through the same setter.
 */
#include "gui/CheckBox.h"

#include <algorithm>

#include "gui/MouseArgs.h"

namespace gui {

CheckBox::CheckBox(QWidget* parent) : ChoiceButton(parent, ControlKind::CheckBox) { setTristate(false); }

void CheckBox::setValue(int value) {
  if (showValue(std::clamp(value, 0, 2))) emit Click();
}

// A grayed box (2) goes to 1.
void CheckBox::nextCheckState() { setValue(Value() == 1 ? 0 : 1); }

void CheckBox::raiseMouseDown(const MouseArgs& a) { emit MouseDown(a.Button, a.Shift, a.X, a.Y); }

void CheckBox::raiseMouseUp(const MouseArgs& a) { emit MouseUp(a.Button, a.Shift, a.X, a.Y); }

}  // namespace gui
