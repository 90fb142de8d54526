#pragma once
// The threshold step dialog of the OBD page's suggestion buttons. Live mode
// (a suggestion caption given): the message blinks and a box follows the
// load or rpm threshold item of the engine's working point. Stop mode: the
// message holds a suggestion, and a confirmed Stop clears the ECU's petrol
// samples (operation 96) and closes the dialog.
#include "mainwindow/PaginaMDI.h"

namespace gui {
class FormTimer;
class KqButton;
class Label;
}  // namespace gui

namespace obd {

class FrmCalcoloVacuum : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmCalcoloVacuum(QWidget* owner, const gui::FormsEnvironment& env = {});

  // The main window's dialog, loaded when it is not (null without one).
  static FrmCalcoloVacuum* Apri();

  void CaricaMessaggio(int32_t passo, const QString& messaggio, const QString& suggerimento);
  void CaricaLingua() override;
  void CmdCancObdBenz_Click();
  void CmdEsc_Click();
  void Timer1_Timer();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  int32_t Passo() const { return passo_; }

 private:
  int32_t passo_ = 0;
  int baseTun_ = 0;
  gui::Label* messaggio_ = nullptr;
  gui::Label* suggerito_ = nullptr;
  gui::Label* valore_ = nullptr;
  gui::KqButton* stop_ = nullptr;
};

}  // namespace obd
