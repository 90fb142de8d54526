#pragma once
// The strip across the bottom of the main window while it searches the
// ports for the ECU: a message line that the search writes, a bar that keeps
// moving, and STOP, with which the user gives up the search and works
// offline. The strip owns no search: the main window shows and hides it,
// switches its timer, writes LAB_MSG and reads the request STOP raises.
#include "mainwindow/PaginaMDI.h"

namespace gui {
class FormTimer;
class KqButton;
class Label;
class ProgressBar;
}  // namespace gui

namespace shell {

class FRM_KVRPortSearch : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRPortSearch(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // The STOP caption (entry 50) and the message (entry 48); only at load:
  // the search rewrites the message anyway.
  void CaricaLingua() override;

  // Asks the main window to stop the search and work offline.
  void BUT_STOP_Click();
  // Every 100 ms while on: the bar one step on, back to its minimum after the
  // maximum.
  void TMR_Timer();

  gui::KqButton* BUT_STOP() const;
  gui::Label* LAB_MSG() const;
  gui::ProgressBar* PRG() const;
  gui::FormTimer* TMR() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace shell
