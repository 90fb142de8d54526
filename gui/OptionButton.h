#pragma once
// Option buttons: one chosen among the option buttons of the same container.
// Click is raised when a button becomes chosen, by the user or by code.
#include <QRadioButton>

#include "gui/ChoiceButton.h"

namespace gui {

class OptionButton : public ChoiceButton<QRadioButton> {
  Q_OBJECT

 public:
  explicit OptionButton(QWidget* parent = nullptr);

  bool Value() const { return shownValue() == 1; }
  // True releases the other option buttons of the container (no Click for
  // them) and raises Click; false only releases this one.
  void setValue(bool value);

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
