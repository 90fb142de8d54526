#pragma once
// The injector sequence pop-up over the injection-management page (page
// 15): which petrol injector drives each gas output, the ECU's acquisition
// of the injection order, the reset to the identity, and whether the
// sequence in force is an anticipated one (which the auto-tuning refuses).
#include <string>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
class CheckBox;
class Label;
}  // namespace gui

namespace changeover {

class FrmSeqInj : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmSeqInj(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmSeqInj() override;

  void AggiornaSelezioni(bool Tutto = true) override;
  void CaricaLingua() override;
  bool SonoAnticipato();
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  void CmbNInj_Click(int Index);
  void CmdAcquire_Click();
  void CmdResetSeq_Click();

  int SeqOffsetLingua() { return texts().base(); }
  std::string STR_IMPOSSIBILE;

  gui::ComboBox* CmbNInj(int k) const;
  gui::CheckBox* Chkanticipato() const;
  QString Didascalia(const char* nome) const;
  bool CaricamentoInCorso() const { return caricamento_ > 0; }

 private:
  int caricamento_ = 0;
};

// The pop-up's rule for the other pages (the auto-tuning's start): false
// while the pop-up does not exist.
bool SonoAnticipato();

}  // namespace changeover
