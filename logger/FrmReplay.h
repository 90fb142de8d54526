#pragma once
// The replay window: plays the answers of a recorded log, which the
// settings page loaded, into the in-memory ECU image at the recorded pace
// (scaled by the slider) or back to back, while the program is offline, and
// lists the OBD values it plays in LogReplay.txt.
#include <fstream>
#include <memory>

#include "logger/ModReplay.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class FormTimer;
class KqButton;
class Slider;
}  // namespace gui

namespace logger {

class FrmReplay : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmReplay(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmReplay() override;

  void CmdP_Click();
  void CmdSpeed_Click();
  void CmdS_Click();
  void Timer1_Timer();
  void QueryUnload(int& Cancel, int UnloadMode) override;

  ModReplay::Motore& Motore() { return motore_; }
  gui::KqButton* CmdSpeed() const { return cmdSpeed_; }
  gui::Slider* Slider1() const { return slider_; }
  gui::FormTimer* Timer1() const { return timer_; }
  bool InRiproduzione() const;

 private:
  void applica(int32_t i);
  void chiudi();

  ModReplay::Motore motore_;
  gui::KqButton* cmdSpeed_ = nullptr;
  gui::Slider* slider_ = nullptr;
  gui::FormTimer* timer_ = nullptr;
  std::ofstream logReplay_;
  bool chiuso_ = false;
  int inTimer_ = 0;
};

}  // namespace logger
