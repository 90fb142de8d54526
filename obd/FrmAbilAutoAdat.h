#pragma once
// The question the map-edit guard asks while the ECU adapts by itself:
// switch the adaptation off for the moment? It opens over the main window.
// Yes shrinks the dialog to one blinking Replace button just above the
// dashboard strip, whose values stay in sight; Replace, or its close box,
// switches the saved adaptation bit back on. A switch-off or restore waits
// here until the operation slot takes it: none is ever dropped.
#include "mainwindow/PaginaMDI.h"

namespace gui {
class FormTimer;
class KqButton;
class TextBox;
}  // namespace gui

namespace obd {

class FrmAbilAutoAdat : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmAbilAutoAdat(QWidget* owner, const gui::FormsEnvironment& env = {});
  ~FrmAbilAutoAdat() override;

  void CaricaLingua() override;
  void Lampeggio() override;
  void CmdSi_Click();
  void CmdNo_Click();
  void CmdReplace_Click();
  void QueryUnload(int& Cancel, int UnloadMode) override;

  // A switch-off (1) or restore (2) waiting for the operation slot.
  int InAttesa() const { return attesa_; }
  // Serves the waiting request when the slot is free (its own 100 ms timer).
  void ServiAttesa();
  uint32_t Colore() const { return colore_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void mostraSostituisci();
  void aggiornaTitolo();
  bool posizionato_ = false;
  int attesa_ = 0;
  uint32_t colore_ = 0xFAD5C7;
  bool chiudiDopo_ = false;
  gui::KqButton* si_ = nullptr;
  gui::KqButton* no_ = nullptr;
  gui::KqButton* replace_ = nullptr;
  gui::TextBox* msg_ = nullptr;
};

}  // namespace obd
