#pragma once
// Page 11: the gas ECU's fault codes in a grid (two states of each fault from
// block 4, two per-fault flags from block 15) with the clear button, and
// below them the operating hours and the service counters of block 2 with
// their resets and the service interval. Clicks only mark requests; the
// page's timer step, called every 100 ms while the page is shown, queues the
// matching operation once none is pending, and reads block 4 every 2 s.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagnosis/ModErrori.h"
#include "gui/PictureStore.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
class FlexGrid;
class KqButton;
class TextBox;
}  // namespace gui

namespace mainwindow {
struct OpzioniMDIFrm;
}

namespace diagnosis {

class FrmError : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmError(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // ---- Called by the main window ----
  void CaricaLingua() override;
  void VisualizzaErrori() override;
  void ClearErrori();
  void AggiornaAbilitazioni() override;
  void RichiediAggiornamentoErrori() override;
  void AggiornaVisualizzazioni(bool Tutto) override;
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // ---- Handlers ----
  void GrdErr_Click();
  void CmdErrInjCanc_Click();
  void CmdTGas_Click();
  void CmdTPetrol_Click();
  void CmdToService_Click();
  void CmbService_Click();
  void CmbServiceLOW_Click();
  void cmd_history_Click();

  gui::FlexGrid* GrdErr() const { return grdErr_; }
  // How many times the state columns were drawn again from block 4.
  int Ridisegni() const { return ridisegni_; }
  // The pending flag edit: block-15 value index and new value.
  int32_t IndiceFlagErrore() const { return indiceFlag_; }
  int32_t ValoreFlagErrore() const { return valoreFlag_; }
  // The microsecond clock of the read timer (a test sets its own).
  std::function<double()> Orologio;
  // The four flag pictures, drawn at run time.
  static const gui::PictureStore& Immagini();

 protected:
  void layoutHook() override;

 private:
  void scegliServizio(gui::ComboBox* c);
  void accoda2(int32_t indice, int32_t valore);
  void selezionaServizio(gui::ComboBox* c, bool intervalloNoto, int32_t intervallo);
  QString voce(int n) const;

  gui::FlexGrid* grdErr_ = nullptr;
  gui::KqButton* cmdErrInjCanc_ = nullptr;
  gui::KqButton* cmdHistory_ = nullptr;
  gui::TextBox* lblTitolo_ = nullptr;
  gui::TextBox* txtTGas_ = nullptr;
  gui::TextBox* txtTPetrol_ = nullptr;
  gui::TextBox* txtToService_ = nullptr;
  gui::ComboBox* cmbService_ = nullptr;
  gui::ComboBox* cmbServiceLow_ = nullptr;
  gui::KqButton* cmdToService_ = nullptr;

  std::vector<ModErrori::VoceErrore> voci_;
  std::string ultimaRispostaErrori_;
  double prossimaLetturaErrori_ = 0;
  int32_t indiceFlag_ = 0;
  int32_t valoreFlag_ = 0;
  float dimensioneFontGriglia_ = 0;
  int16_t aggiornamentoInCorso_ = 0;
  int ridisegni_ = 0;
};

// Page 11 joins the main window and its language steps.
void RegistraFrmError(mainwindow::OpzioniMDIFrm& o);

}  // namespace diagnosis
