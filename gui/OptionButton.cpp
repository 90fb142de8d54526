/*
 * Keeps one option selected among those with the same parent, whether the user or code selects it.
 */
#include "gui/OptionButton.h"

#include "gui/MouseArgs.h"

namespace gui {

OptionButton::OptionButton(QWidget* parent) : ChoiceButton(parent, ControlKind::OptionButton) {
  // Exclusivity is ours: Qt's would change the others behind our Value.
  setAutoExclusive(false);
}

void OptionButton::setValue(bool value) {
  if (value == Value()) return;
  if (!value) {
    showValue(0);
    return;
  }
  // The others are released without a Click, and before this one's Click, so its handler sees the
  // group settled.
  if (parentWidget()) {
    for (OptionButton* o : parentWidget()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly))
      if (o != this) o->showValue(0);
  }
  showValue(1);
  emit Click();
}

// A user's click takes the same path, so clicking the selected option changes nothing.
void OptionButton::nextCheckState() { setValue(true); }

void OptionButton::raiseMouseDown(const MouseArgs& a) { emit MouseDown(a.Button, a.Shift, a.X, a.Y); }

void OptionButton::raiseMouseUp(const MouseArgs& a) { emit MouseUp(a.Button, a.Shift, a.X, a.Y); }

}  // namespace gui
