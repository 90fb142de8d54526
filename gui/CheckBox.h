#pragma once
// Check boxes. Value 0, 1 or 2 (grayed). Click follows every change of Value,
// from the user or from code, even while the box is disabled: pages rely on
// their handler running when code flips the box.
#include <QCheckBox>

#include "gui/ChoiceButton.h"

namespace gui {

class CheckBox : public ChoiceButton<QCheckBox> {
  Q_OBJECT

 public:
  explicit CheckBox(QWidget* parent = nullptr);

  int Value() const { return shownValue(); }
  void setValue(int value);

 signals:
  void Click();
  void MouseDown(int Button, int Shift, double X, double Y);
  void MouseUp(int Button, int Shift, double X, double Y);

 protected:
  void nextCheckState() override;
  void raiseMouseDown(const MouseArgs& a) override;
  void raiseMouseUp(const MouseArgs& a) override;
};

}  // namespace gui
