#pragma once
// The busy indicator: a strip in the middle of the main window that blinks
// "UPDATE" (in the program's language) while an ECU operation is pending or running, and disappears on
// the first tick at least 250 ms after the operation code went back to 0.
#include <functional>

#include "mainwindow/PaginaMDI.h"
#include "gui/FormTimer.h"

namespace gui {
class Label;
}

namespace shell {

class FrmUpdate : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmUpdate(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmUpdate() override;

  // Every 30 ms while it runs; started by a queued operation that asks for it.
  void Timer1_Timer();
  void AvviaTimer();
  bool TimerAttivo() const { return Timer1.Enabled(); }
  gui::Label* Label1() const { return Label1_; }

  // A time of the microsecond clock; 0 when none.
  double ScadenzaNascondi = 0;
  // The clock (the program's microsecond clock; tests set their own).
  std::function<double()> Orologio;

 protected:
  void layoutHook() override;

 private:
  gui::FormTimer Timer1;
  gui::Label* Label1_ = nullptr;
};

}  // namespace shell
