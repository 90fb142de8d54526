#pragma once
// The auto-tuning page (page id 5): the user starts the run here, watches
// three gauges, the progress of the six steps, the step's instructions, a
// blinking lamp, the sampled petrol and gas times and the nozzle indicator,
// answers with Ok, aborts with Cancel and chooses the kind of result. The page
// sends nothing to the ECU itself (before a start it may queue one block-15
// edit): the run drives it through ModTaratura::PaginaTaratura.
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

#include "autotuning/ModTaratura.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class ComboBox;
class Frame;
class KqButton;
class Label;
class PictureStore;
class ProgressBar;
class Shape;
}  // namespace gui

namespace shell {
class SlideIndicatore;
class Tachyonizer;
}  // namespace shell

namespace autotuning {

// ---- Display rules of the page, kept apart so they can be checked alone ----

// The bar value of a sampled time t (µs): RoundEven(t / 100); the petrol bar
// clamps it into [min, max], the gas bar leaves itself as it was when the
// value falls outside (nullopt-like: `tieni` true).
struct ValoreBarra {
  double valore = 0;
  bool tieni = false;
};
ValoreBarra ValoreBarraTempo(int32_t tempo, double minimo, double massimo, bool limita);
// The caption under a bar: the tag, a blank and t in ms with up to three
// decimals and the user's decimal separator.
QString TestoTempo(const QString& tag, int32_t tempo);

// The three result-kind buttons' pictures, drawn at run time into the
// page library's store ("AT_Retta", "AT_Mappa", "AT_Easy").
const gui::PictureStore& ImmaginiTaratura();

class FrmAutoTuning : public mainwindow::PaginaMDI, public ModTaratura::PaginaTaratura {
  Q_OBJECT

 public:
  explicit FrmAutoTuning(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});
  ~FrmAutoTuning() override;

  // Index of "[Frm_AutoTuning]" in language 0.
  int32_t OffsetLinguaTune = 0;
  // Earliest clock time (µs) of the next lamp toggle.
  double ProssimoLampeggio = 0;

  // ---- Public methods ----
  void VisualizzaTempiCampionamentoBenzina(int32_t tempo, bool live) override;
  void VisualizzaTempiCampionamentoGas(int32_t tempo, bool live) override;
  void LampeggioInTaratura(bool spento) override;
  void CaricaLingua() override;
  void CaricaLingua_Gen() override { CaricaLingua(); }
  void PresettaLaFinestra() override;
  // The gauges from the image while the ECU answers, at rest and reading
  // "---" while it does not; between runs Start is enabled only with the
  // ECU on line.
  void VisualizzaDatiTune() override;
  // Connected to the ECU (idle, executing or running the auto-tuning) and
  // no search of it raised.
  static bool EcuInLinea();

  // ---- Event handlers ----
  void CmdCalStart_Click();
  void CmdCalOk_Click();
  void CmdCalCancel_Click();
  void cmd_retta_Click();
  void cmd_mappa_Click();
  void cmd_Easy_Click();
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // ---- What the run drives (ModTaratura::PaginaTaratura) ----
  void ImpostaMessaggio(const std::string& testo) override;
  std::string Messaggio() const override;
  void MostraMessaggio(bool visibile) override;
  bool MessaggioVisibile() const override;
  void ImpostaPasso(const std::string& testo) override;
  void ImpostaAvanzamento(int32_t valore) override;
  void MostraStatoTara(bool visibile) override;
  void AbilitaStart(bool abilitato) override;
  void AbilitaOk(bool abilitato) override;
  void AbilitaAnnulla(bool abilitato) override;
  void AbilitaTipoIniettore(bool abilitato) override;
  void MostraSceltaIniettore(bool visibile) override;
  int32_t TipoIniettoreScelto() const override;
  void MostraTipiRisultato(bool rettaEMappa, bool easy) override;
  void LampeggiaCornice() override;
  void CorniceNormale() override;
  void MostraUgelli(bool visibile) override;
  void ImpostaUgelli(const std::string& testo, double valore) override;
  double ValoreUgelli() const override;
  std::string DidascaliaStart() const override;
  std::string DidascaliaOk() const override;
  std::string DidascaliaAnnulla() const override;

  // ---- Controls (read by the tests) ----
  gui::Shape* ShpLampa = nullptr;
  gui::Label* LblCalMsg = nullptr;
  gui::Shape* Shape1 = nullptr;
  shell::Tachyonizer* TK_RPM = nullptr;
  shell::Tachyonizer* TK_Press = nullptr;
  shell::Tachyonizer* TK_TRID = nullptr;
  gui::Frame* FrmCalStatus = nullptr;
  gui::Label* LAB_STATUS = nullptr;
  gui::KqButton* CmdCalStart = nullptr;
  gui::KqButton* CmdCalOk = nullptr;
  gui::KqButton* CmdCalCancel = nullptr;
  gui::KqButton* cmd_retta = nullptr;
  gui::KqButton* cmd_mappa = nullptr;
  gui::KqButton* cmd_Easy = nullptr;
  gui::Label* LBL_Iniettore = nullptr;
  gui::ComboBox* CmbTipoInj = nullptr;
  gui::Label* LblCalStep = nullptr;
  gui::ProgressBar* PRG_Avanzamento = nullptr;
  gui::Frame* FrmStatoTara = nullptr;
  gui::Label* LblTaraTbenz = nullptr;
  gui::ProgressBar* ShpTaraTbenz = nullptr;
  gui::ProgressBar* ShpTaraTgas = nullptr;
  gui::Label* LblTaraTGas = nullptr;
  shell::SlideIndicatore* SLD_Ugelli = nullptr;

  // The lamp's back style: 1 opaque, 0 transparent.
  int StileLampa() const { return stileLampa_; }

 protected:
  void layoutHook() override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void CostruisciControlli();
  void Form_Load();
  void ImpostaStrumenti();
  void ColoraPulsante(gui::KqButton* b, bool abilitato);
  void RiempiTipiIniettore();
  QString Voce(int n) const;
  void SeguiChiusuraFinestra();

  int stileLampa_ = 1;
  bool corniceAccesa_ = false;
  QString tagBenz_, tagGas_;
  QObject* finestraSeguita_ = nullptr;
  QTimer* chiusuraRinviata_ = nullptr;  // the close waiting for the run's end
};

}  // namespace autotuning
