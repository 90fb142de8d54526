#pragma once
// The OBD-II scan tool's window: one grid showing one of six views (PID
// selection, live values, freeze frame, stored codes, vehicle information,
// pending codes), buttons that turn into request tags, and the hidden
// target and priority boxes of block 19. The window never talks to the ECU:
// the main window's 100 ms tick runs its tag pass, which queues one
// operation, and the executor runs the request procedures on it. Owned by
// the main window as a side window; closing it ends it, and the next opening
// loads it afresh.
#include <string>

#include "diagnosis/ModTesterGriglie.h"
#include "diagnosis/ModTesterRichieste.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class FlexGrid;
class KqButton;
class TextBox;
}  // namespace gui

namespace diagnosis {

class FrmTester : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmTester(QWidget* owner = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmTester() override;

  // ---- Called by the main window ----
  void GestioneRichieste() override;
  // Without the link (the port searched, offline, closing) the window's
  // requests cannot go out: those asked or queued say so, and the window is
  // given back.
  void ControllaCollegamento();
  void AggiornaRealTime() override;
  // The target and priority boxes from block 19.
  void AggiornaVisualizzazione() override;
  void RicaricaLaGrigllia();
  void CaricaLingua() override;
  void AbilitazioneTasti();
  void AggiornaValoriPidMonitorati();
  std::string NomeFileDizionario() const;
  static std::string EstraiNomeFile(const std::string& percorso);
  void Form_Resize() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  void QueryUnload(int& Cancel, int UnloadMode) override;

  // ---- Handlers ----
  void CmdSelPid_Click();
  void CmdvalPid_Click();
  void CmdFreeze_Click();
  void CmdError_Click();
  void CmdVin_Click();
  void CmdHide_Click();
  void CmdClearMil_Click();
  void Command1_Click();
  void GrdPid_KeyUp(int& KeyCode, int Shift);
  void GrdPid_DblClick();
  void GrdPid_MouseDown(int Button, int Shift, double X, double Y);
  void TxtTarget_KeyUp(int& KeyCode, int Shift);
  void TxtPrio_KeyUp(int& KeyCode, int Shift);

  // What the request procedures write into.
  ModTester::SuperficieTester Superficie() const;
  const ModTester::ImmaginiTester& Immagini() const { return immagini_; }
  bool AggiornamentoPendente() const { return aggiornamentoPendente_; }

  gui::FlexGrid* GrdPid() const { return grdPid_; }
  gui::TextBox* TxtMsg(int i) const { return i == 0 ? txtMsg0_ : txtMsg1_; }
  gui::TextBox* TxtTarget() const { return txtTarget_; }
  gui::TextBox* TxtPrio() const { return txtPrio_; }
  gui::KqButton* Pulsante(const std::string& nome) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void ImpostaVista(int32_t v);
  void LeggiColonnaLingua();
  void CaricaDefinizioni();
  void LeggiESegnaSelezione();
  ModTester::IntestazioneGriglia intestazione() const;
  std::string testo(int n) const;
  void disegnaImmagini();
  bool serviTag(gui::Control* c, const char* tag, int32_t codice, bool indicatore, bool disabilita);
  void rinunciaSenzaCollegamento();

  gui::KqButton* cmdSelPid_ = nullptr;
  gui::KqButton* cmdvalPid_ = nullptr;
  gui::KqButton* cmdFreeze_ = nullptr;
  gui::KqButton* cmdError_ = nullptr;
  gui::KqButton* cmdHide_ = nullptr;
  gui::KqButton* cmdVin_ = nullptr;
  gui::KqButton* cmdClearMil_ = nullptr;
  gui::KqButton* command1_ = nullptr;
  gui::FlexGrid* grdPid_ = nullptr;
  gui::TextBox* txtMsg0_ = nullptr;
  gui::TextBox* txtMsg1_ = nullptr;
  gui::TextBox* txtTarget_ = nullptr;
  gui::TextBox* txtPrio_ = nullptr;
  ModTester::ImmaginiTester immagini_;
  bool aggiornamentoPendente_ = false;
  // The request queued by the window, which disabled it until it has run.
  int32_t richiestaInAttesa_ = 0;
  bool inResize_ = false;
};

}  // namespace diagnosis
