#pragma once
// Fixtures of the main-window tests: one QApplication (offscreen), pages that
// record every call the main window makes on them, a main window whose link
// procedures are scripted, and the image of the shipped block definitions.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "mainwindow/MDIFrm.h"
#include "gui/Dictionary.h"
#include "support/TableDictionary.h"

namespace mwtest {

using TableDictionary = kvrtest::TableDictionary;

// Every call of the main window on a page, as "Form.Method" (with its
// boolean or numeric argument in brackets where it has one).
inline std::vector<std::string>& Registro() {
  static std::vector<std::string> r;
  return r;
}

class PaginaSpia : public mainwindow::PaginaMDI {
 public:
  PaginaSpia(const std::string& nome, QWidget* parent, const gui::FormsEnvironment& env)
      : PaginaMDI(nome, gui::kPageSize, parent, env) {}
  void r(const std::string& m) { Registro().push_back(NomeForm() + "." + m); }

#define SPIA(M) \
  void M() override { r(#M); }
  SPIA(CaricaLingua_Gen) SPIA(ElencaSelezionaLingue) SPIA(RiempiComboCommutazione) SPIA(AggiornaScalaSonda)
  SPIA(VisualizzaIlGiusto) SPIA(AggiornaStato) SPIA(CaricaSoglieLivello) SPIA(AggiornaAbilitazioni)
  SPIA(CaricaAssiInMatrice) SPIA(AggiornaTabelledaVettori) SPIA(RidisegnaCompensazioni) SPIA(PresettaLaFinestra)
  SPIA(AzzeraRiferimenti) SPIA(AggiornaSelezioniObd) SPIA(AggiornaSelezioniCicliche) SPIA(AggiornaSelezioniUnaTantum)
  SPIA(ImpostaAssiMappetta) SPIA(VisualizzazioneBarreTempoInj) SPIA(AggiornaStatoEcu) SPIA(AggiornaParametriObd)
  SPIA(AggiornaCorrezioniVarie) SPIA(AggiornaRealTime) SPIA(AggiornaIniettorame) SPIA(RichiediAggiornamentoBlocco3)
  SPIA(AggiornaTempiInj) SPIA(VisualizzaDatiTune) SPIA(GestioneMAP) SPIA(AggiornaVisualizzazione)
  SPIA(VisualizzaPuntoTabella) SPIA(VisualizzaErrori) SPIA(RichiediAggiornamentoErrori)
  SPIA(AggiornaVisualizzazioniLambda) SPIA(MonitorRiscInj) SPIA(CaricaLivelliAttuale)
  SPIA(AggiornaStatoEcu_FrmParam) SPIA(VisulizzaBarraVariabili) SPIA(VisualizzaStatoCommutatore) SPIA(AggiornaXY)
  SPIA(AggiornaCursMappa) SPIA(AggiornaCursMappaSmall) SPIA(VisualizzaPuntoInjTimeMod)
  SPIA(CalcolaPuntiDaTabellaCorrezioni) SPIA(Ridisponi_TabMod) SPIA(DeselezionaPuntiMod) SPIA(AbilitaTasti)
  SPIA(ApriFileLogger) SPIA(DisponiRegioniCarico) SPIA(CmdInfoMinDiff_Click) SPIA(CmdInfoTarget_Click)
  SPIA(AggiornaOBDMobile) SPIA(AggiornaValori) SPIA(AggiornaVariabiliMappettaSatellite) SPIA(TMR_Wizard_Proc)
  SPIA(Lampeggio) SPIA(GestioneRichieste)
#undef SPIA
  void AggiornaSelezioni(bool t) override { r(std::string("AggiornaSelezioni(") + (t ? "1" : "0") + ")"); }
  void AggiornaVisualizzazioni(bool t) override { r(std::string("AggiornaVisualizzazioni(") + (t ? "1" : "0") + ")"); }
  void CambiaTipoGriglia(int32_t t) override { r("CambiaTipoGriglia(" + std::to_string(t) + ")"); }
  void VisualizzaPuntoMatrice(int32_t x, int32_t y) override {
    r("VisualizzaPuntoMatrice(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  void VisualizzaExperz(bool m) override { r(std::string("VisualizzaExperz(") + (m ? "1" : "0") + ")"); }
  void VisualizzaTarget(bool m) override { r(std::string("VisualizzaTarget(") + (m ? "1" : "0") + ")"); }
  void SettaPortaDiComunicazione(int32_t) override { r("SettaPortaDiComunicazione"); }
  void VisualizzaDatiCentralina(const std::string&, const std::string&) override { r("VisualizzaDatiCentralina"); }
  void CaricaVersioneCentralina(const std::string&, const std::string&) override { r("CaricaVersioneCentralina"); }
  void MostraFotogramma(int n) override { fotogramma = n; }
  void AggiornaIcone() override {
    r("AggiornaIcone");
    if (durantePagina16) durantePagina16();
  }
  // Called inside the display refresh of the home page when set (to run a
  // link tick while the refresh is suspended in the event pump).
  std::function<void()> durantePagina16;
  int fotogramma = -1;
};

// The main window with the link procedures scripted by the test.
class MDIFrmProva : public mainwindow::MDIFrm {
 public:
  using MDIFrm::MDIFrm;
  std::function<void()> cerca;           // port search (default: connects)
  std::vector<std::string> chiamate;     // the link procedures called, in order
  int32_t statoDuranteOperazione = -1;

  void CercaPortaEConnetti() override {
    chiamate.push_back("CercaPortaEConnetti");
    if (cerca) cerca(); else ModMain::StatoConnessione = 2;
  }
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {
    chiamate.push_back("VerificaVersioneFirmware");
  }
  void EseguiOperazione() override {
    chiamate.push_back("EseguiOperazione");
    statoDuranteOperazione = ModMain::StatoConnessione;
    ModMain::OperazioneRichiesta = 0;
  }
  void LeggiDatiCiclici() override { chiamate.push_back("LeggiDatiCiclici"); }
  void RinviaRisultatiTuning() override { chiamate.push_back("RinviaRisultatiTuning"); }
  void EseguiAutoTuning() override {
    chiamate.push_back("EseguiAutoTuning");
    ModMain::StatoConnessione = 2;
  }
};

// Resets the shared state the main window reads and loads the shipped block
// definitions, so the image has every block with its real layout.
void AzzeraStato();
std::string CartellaStage();

// The fixture: a loaded main window of spy pages, ticks driven by the test.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  PaginaSpia* spia(const std::string& nome) const;
  bool visibile(const std::string& nome) const;
  // The calls recorded since the last Azzera(), only those of the forms given.
  std::vector<std::string> chiamateDi(const std::vector<std::string>& forms) const;

  TableDictionary dizionario;
  std::unique_ptr<MDIFrmProva> mdi;
  std::vector<msgbox::Request> scatole;
  // Extra set-up of a spy page after its creation, by form name.
  std::map<std::string, std::function<void(PaginaSpia*)>> prepara;
  bool caricaSubito = true;
  // The connect request as the load left it (the fixture then lowers it so
  // each test raises the requests it needs).
  uint8_t connessioneDopoCaricamento = 0;
  void Crea();
};

}  // namespace mwtest
