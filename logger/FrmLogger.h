#pragma once
// The logger page (page 1): run and stop of a recording, the eight-channel
// oscilloscope view of a saved log or of the recording in progress, opening,
// saving and exporting logs. The view's arithmetic and drawing live in
// ModOscillo; the page holds the controls and the state.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "logger/ModOscillo.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class Frame;
class KqButton;
class Label;
class Line;
class ListBox;
class OptionButton;
class PictureBox;
class ScrollBar;
class Shape;
}  // namespace gui

namespace logger {

class FrmLogger : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmLogger(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmLogger() override;

  // ---- Called by the main window and the language change ----
  void CaricaLingua() override;
  void ApriFileLogger() override;
  void Form_Resize() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // ---- Recording ----
  void OptRun_Click(int Index);
  // The newest sample of the recording, drawn while the page is visible.
  void DrawLineeRunMode();

  // ---- File commands ----
  void CmdOpen_Click();
  void CmdSaveLogOsc_Click();
  void CmdEsporta_Click();

  // ---- View ----
  void CmdZin_Click();
  void CmdZOut_Click();
  void CmdZoomIn_Click();
  void CmdZoomOut_Click();
  void CmdUp_Click();
  void CmdDw_Click();
  void CmdReset_Click();
  void CmdNext_Click();
  void CmdPrev_Click();
  void ScrlTime_Scroll();
  void ScrlTime_Change();
  void ScrlTime_KeyUp();
  void PctMostra_Click(int Index);
  void LblSignal_MouseDown(int Index, int Button);
  void LstVar_Click();
  void Pct_MouseMove(double X);
  void MostraValoriCursore(double X);
  void EvidenziaCanale(int k);
  void DisegnaTracce();
  void SalvaSettaggiCanali();

  // File choosers ("" = cancelled); tests set their own.
  std::function<QString(QWidget*)> ScegliFileApri;
  std::function<QString(QWidget*)> ScegliFileSalva;
  std::function<QString(QWidget*)> ScegliFileEsporta;

  // The log shown and the channels (what the tests look at).
  const std::vector<ModOscillo::CanaleLogger>& Canali() const { return canali_; }
  std::vector<ModOscillo::CanaleLogger>& Canali() { return canali_; }
  const std::vector<ModOscillo::VariabileLogger>& Variabili() const { return variabili_; }
  const ModOscillo::Campioni& CampioniLogger() const { return campioni_; }
  const ModOscillo::CampioniObd& CampioniObdLogger() const { return obd_; }
  ModOscillo::StatoVista& Vista() { return vista_; }
  gui::PictureBox* Pct() const { return pct_; }
  gui::Label* Segnale(int k) const;
  gui::Label* LblObdVal() const { return lblObd_; }
  gui::Label* LblTime2() const { return lblTime_; }
  gui::ListBox* LstVar() const { return lstVar_; }
  gui::ScrollBar* ScrlTime() const { return scrl_; }
  int16_t CanaleSelezionato = 0;
  // Dictionary index of "[Frm_Logger]" in language 0.
  int16_t OffsetDizionario = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void costruisci();
  void decodifica();
  void mostraBarra(bool mostra);
  void mostraSegnali();
  void nomiVariabili();
  void aggiornaFrecce();
  void mostraLog(double xCursore);
  void abilita(const char* nome, bool on);
  bool vistaFile() const;
  double xCursore() const;
  void posizionaEtichetteAsse(const std::vector<ModOscillo::EtichettaAsse>& etichette);
  std::string separatore() const;
  std::string testoT(int offset) const;

  std::vector<ModOscillo::CanaleLogger> canali_;
  std::vector<ModOscillo::VariabileLogger> variabili_;
  ModOscillo::Campioni campioni_;
  ModOscillo::CampioniObd obd_;
  ModOscillo::StatoVista vista_;
  bool bloccaLista_ = false;
  bool bloccaScorrimento_ = false;
  int32_t indiceScorrimento_ = 0;
  int32_t valoreScorrimento_ = 0;
  bool inLayout_ = false;
  // The labels show the cursor's read-out rather than the names alone.
  bool letturaMostrata_ = false;

  gui::Frame* frame1_ = nullptr;
  gui::PictureBox* pct_ = nullptr;
  gui::Label* lblObd_ = nullptr;
  gui::Label* lblTime_ = nullptr;
  gui::Label* lblTempoScroll_ = nullptr;
  gui::Label* lblBarra_ = nullptr;
  gui::Shape* shpBarra_ = nullptr;
  gui::Line* lneCursor_ = nullptr;
  gui::ListBox* lstVar_ = nullptr;
  gui::ScrollBar* scrl_ = nullptr;
  QPixmap* mostraRif_ = nullptr;
};

}  // namespace logger

namespace ModMain {
// The log the page shows (opened or saved last); the replay's loader and
// the main window's offline open read it too.
inline std::string PercorsoFileLogger;
}  // namespace ModMain
