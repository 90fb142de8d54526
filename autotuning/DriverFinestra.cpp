// The main window as the auto-tuning run sees it, and the hook through which
// the main window's 50 ms tick starts the run.
#include "autotuning/DriverFinestra.h"

#include "autotuning/ModTaratura.h"
#include "gui/AnsiText.h"
#include "gui/Dictionary.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "mainwindow/PaginaMDI.h"
#include "mainwindow/ProcedureTaratura.h"

namespace autotuning {

namespace {

class FinestraMDI final : public ModTaratura::FinestraTaratura {
public:
  explicit FinestraMDI(mainwindow::MDIFrm& f) : f_(f) {}
  std::string Voce(int32_t n) const override { return VoceSezione("[Frm_AutoTuning]", n); }
  std::string VoceAssoluta(int32_t n) const override {
    const gui::TextSource& d = f_.Dizionario();
    return d.VoceDizionario(d.IdLingua(), n);
  }
  std::string VoceSezione(const std::string& marcatore, int32_t n) const override {
    const gui::TextSource& d = f_.Dizionario();
    return d.VoceDizionario(d.IdLingua(), gui::findMarker(d, marcatore, 0) + n);
  }
  std::string Titolo() const override { return gui::toAnsi(f_.windowTitle()); }
  void AbilitaComandi(bool abilitati) override {
    for (const char* nome : {"FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FrmCommutatore"})
      if (mainwindow::PaginaMDI* p = f_.Form(nome)) p->setEnabled(abilitati);
  }
  void CaricaMappaNeiControlli() override {
    for (const char* nome : {"FrmMatrix", "FRM_KVRCarburazione"})
      if (mainwindow::PaginaMDI* p = f_.Form(nome)) p->CaricaMatriceInGriglia();
    if (mainwindow::PaginaMDI* p = f_.Form("FRM_KVRCarburazione")) p->CaricaMatriceInTextEasy();
  }
  void MostraPaginaRisultato() override {
    // The earlier edition has no parameter strip to press: the page of the
    // ECU's mode is shown directly.
    if (ModTaratura::EdizionePrecedente()) {
      f_.SelezioneScheda(mainwindow::MDIFrm::PaginaMappaDelModo());
      return;
    }
    if (mainwindow::PaginaMDI* p = f_.Form("FRM_KVRMenuTopEx")) p->BUT_Menu_Click(2);
  }

private:
  mainwindow::MDIFrm& f_;
};

// The end of the restore a lost link left to the reconnection: the page
// said that the ECU waits for it, and now says what the ECU holds.
void RinvioConcluso(mainwindow::MDIFrm& finestra, bool rimesso) {
  if (!ModTaratura::RipristinoInAttesa) return;
  FinestraMDI f(finestra);
  ModTaratura::ImpostaFinestra(&f);
  ModTaratura::ImpostaPagina(dynamic_cast<ModTaratura::PaginaTaratura*>(finestra.Form("FrmAutoTuning")));
  const bool verificato = rimesso && ModTaratura::RipristinoVerificato();
  // Not put back, the roll-back is left to the next connection, whose end
  // the page says again: it must never keep saying "not put back" once it is.
  ModTaratura::RipristinoInAttesa = !verificato;
  if (rimesso && !verificato) {
    // Every write answered, yet the ECU reads back otherwise: left to the
    // next connection, as a refused write is.
    ModMain::TaraturaInterrottaMarcatore = -1.0;
    ModTaratura::AvvisaRipristinoNonRiuscito();
  }
  ModTaratura::Pagina().ImpostaMessaggio(ModTaratura::TestoRipristino(verificato) + "\r\n\r\n" +
                                         ModTaratura::InvitoAvvio());
  ModTaratura::ImpostaPagina(nullptr);
  ModTaratura::ImpostaFinestra(nullptr);
}

}  // namespace

void EseguiTaraturaDaFinestra(mainwindow::MDIFrm& finestra) {
  FinestraMDI f(finestra);
  ModTaratura::ImpostaFinestra(&f);
  ModTaratura::ImpostaPagina(dynamic_cast<ModTaratura::PaginaTaratura*>(finestra.Form("FrmAutoTuning")));
  ModTaratura::EseguiAutoTuning();
  ModTaratura::ImpostaPagina(nullptr);
  ModTaratura::ImpostaFinestra(nullptr);
}

void InstallaDriverTaratura() {
  mainwindow::EseguiTaratura = EseguiTaraturaDaFinestra;
  mainwindow::RinvioTaraturaConcluso = RinvioConcluso;
}

}  // namespace autotuning
