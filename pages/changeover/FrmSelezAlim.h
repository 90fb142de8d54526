#pragma once
// The fuel-feed choice: a small modal dialog listing the configuration
// templates, the one the ECU's configuration comes from preselected; OK
// hands the chosen template's file to the caller in
// FileConfigurazioneDaCaricare. Built here for the changeover page's fuel
// list until the gas map library has its own.
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class ListBox;
}

namespace changeover {

class FRM_KVRCommutazione;

class FrmSelezAlim : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  FrmSelezAlim(QWidget* owner, FRM_KVRCommutazione* pagina, const gui::FormsEnvironment& env = {});

  void Form_Load();
  void Command1_Click();
  void CmdAnnulla_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;
  gui::ListBox* CmbAlim() const;
  bool Chiuso() const { return chiuso_; }

  // Shows the dialog modally and returns the file taken ("" when none).
  static std::string Scegli(QWidget* owner, FRM_KVRCommutazione* pagina);

 private:
  FRM_KVRCommutazione* pagina_;
  bool chiuso_ = false;
};

}  // namespace changeover
