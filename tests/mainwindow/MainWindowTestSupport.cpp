/*
 * Builds the main window the tests drive, with spy pages in place of real ones, and takes it down
 * again. SetUp() resets the global state, diverts message boxes into a list and fills the
 * dictionary; Crea() then hands the window its page factories and loads it. From there, calls on
 * the pages land in the shared Registro(), which chiamateDi() filters by form. The reset has to
 * come before the load, because ModMain and ModBlck are globals that outlive a single test.
 */
#include "MainWindowTestSupport.h"

#include "support/TestStage.h"

#include <cstdlib>

#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/ModBlckImmagine.h"

namespace mwtest {

std::string CartellaStage() { return kvrtest::CartellaStage(); }

void AzzeraStato() {
  using namespace ModMain;
  StatoConnessione = 0;
  RichiestaConnessione = RichiestaOffline = RichiestaAutoTuning = RichiestaFirmware = RichiestaUscita = 0;
  OperazioneRichiesta = 0;
  SchedaCorrente = 16;
  PrimoAvvioOffline = 0;
  ModificaDaArchiviare = 0;
  EcuVerNewMka = -1;
  EcuVerDatiIn = -1;
  TipoHardware = 2;
  IdentitaBoot.clear();
  FirmwareAtteso.clear();
  FileDefaultGpl.clear();
  FileConfigurazioneDaCaricare.clear();
  SuffissoTitolo.clear();
  AvviaVersionePrecedente = 0;
  TaraturaInterrottaMarcatore = 0.0;
  ApriLoggerRichiesto = 0;
  MappettaAperta = 0;
  FinestraEspertoAperta = 0;
  TesterAperto = 0;
  WizardAttivo = 0;
  RispostaAbilAutoAdat = 0;
  InfoObdInAttesa = 0;
  VistaObdMobile = 0;
  ChiudiObdMobile = 0;
  AvviaIndicatoreOccupato = nullptr;
  MostraMessaggioFirmware = nullptr;
  ModBlck::CaricaDefinizioniBlocchi(CartellaStage() + "/bin/SetObd.ini");
  // Follows the load of the definitions, so every block in the list starts with an empty raw
  // answer and a later non-empty one shows that something rebuilt it.
  for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();
  ModBlck::ByteConfigurazione = {};
  ModBlck::ByteConfigurazioneScrittura = {};
  ModBlck::MappaIniezione = {};
  ModBlck::AsseRpm = {};
  ModBlck::AsseTInj = {};
  ModBlck::VettoreRpm = {};
  ModBlck::VettoreTInj = {};
  // Walks addresses because a brace list of strings would hold copies, and clear() would empty
  // those instead.
  for (std::string* t : {&ModBlck::TabellaTBenz, &ModBlck::TabellaTGas, &ModBlck::TabellaTRisult,
                         &ModBlck::TabellaTIsto, &ModBlck::TabellaTBenzExt, &ModBlck::TabellaTGasExt,
                         &ModBlck::TabellaTRisultExt, &ModBlck::TabellaTIstoExt, &ModBlck::MascheraCelleBloccate,
                         &ModBlck::TramaScritturaBlocco6, &ModBlck::TramaScritturaBlocco7,
                         &ModBlck::TramaScritturaBlocco8, &ModBlck::TramaScritturaBlocco9,
                         &ModBlck::TramaScritturaBlocco13, &ModBlck::TramaScritturaBlocco16})
    t->clear();
  ModBlck::TabellaCompensazioneScelta = 0;
  ModBlck::ValoriBlocco3Cilindri.clear();
  for (auto* l : {&ModBlck::ModificheBlocco2, &ModBlck::ModificheBlocco3, &ModBlck::ModificheBlocco11,
                  &ModBlck::ModificheBlocco12, &ModBlck::ModificheBlocco14, &ModBlck::ModificheBlocco15,
                  &ModBlck::ModificheBlocco19})
    *l = ModBlck::ListaVuota();
}

void MainWindowTest::SetUp() {
  AzzeraStato();
  Registro().clear();
  // The lambda keeps a pointer to this fixture, so TearDown() has to replace it before the fixture
  // is destroyed.
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  std::vector<std::string> marcatore(8);
  for (int i = 0; i < 8; ++i) marcatore[static_cast<size_t>(i)] = "Strip " + std::to_string(i);
  std::vector<std::string> lingua0 = {"KVR Test"};
  lingua0.resize(47, "");
  lingua0.push_back("OFFLINE");  // 47
  lingua0.push_back("[Start_KVR_FRM_MTOP]");
  lingua0.insert(lingua0.end(), marcatore.begin(), marcatore.end());
  lingua0.push_back("[Frm_Firmware]");
  for (int i = 1; i <= 30; ++i) lingua0.push_back("Firmware text " + std::to_string(i));
  dizionario.languages = {lingua0};
  // A test that lowers caricaSubito gets no window here: it can fill prepara first, and must call
  // Crea() before spia() or visibile(), which use mdi unchecked.
  if (caricaSubito) Crea();
}

void MainWindowTest::Crea() {
  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dizionario;
  o.timerReali = false;
  gui::FormsEnvironment env;
  env.dictionary = &dizionario;
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione()) {
    o.pagine[nome] = [this, nome, env](QWidget* area) -> mainwindow::PaginaMDI* {
      auto* p = new PaginaSpia(nome, area, env);
      if (auto it = prepara.find(nome); it != prepara.end()) it->second(p);
      return p;
    };
  }
  for (const char* nome : {"FrmExpert", "Frm_OBD_Mobile", "FrmMappetta", "FrmWizard", "FrmTester", "FrmAbilAutoAdat"}) {
    const std::string n = nome;
    // Captures the string copy n. Unlike the main pages, these side windows do not look up
    // prepara.
    o.finestreLaterali[n] = [n, env](QWidget* owner) -> mainwindow::PaginaMDI* {
      auto* p = new PaginaSpia(n, owner, env);
      p->setWindowFlag(Qt::Tool);
      return p;
    };
  }
  mdi = std::make_unique<MDIFrmProva>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  // Drops the calls made while loading, so a test sees just what its own actions cause.
  Registro().clear();
  connessioneDopoCaricamento = ModMain::RichiestaConnessione;
  ModMain::RichiestaConnessione = 0;
}

void MainWindowTest::TearDown() {
  mdi.reset();
  msgbox::setSink({});
  ModPipe::TerminaBridge();
}

PaginaSpia* MainWindowTest::spia(const std::string& nome) const {
  return dynamic_cast<PaginaSpia*>(mdi->Form(nome));
}

bool MainWindowTest::visibile(const std::string& nome) const {
  const auto* f = mdi->Form(nome);
  // isHidden() looks at the page's own state, so a shown page counts even while its main window is
  // not on screen.
  return f && !f->isHidden();
}

// Results keep the order of the log, not of forms. The added dot makes the match exact: "FrmInj"
// does not pick up "FrmInjSetPopUp.AggiornaSelezioni(1)".
std::vector<std::string> MainWindowTest::chiamateDi(const std::vector<std::string>& forms) const {
  std::vector<std::string> out;
  for (const std::string& c : Registro())
    for (const std::string& f : forms)
      if (c.rfind(f + ".", 0) == 0) out.push_back(c);
  return out;
}

}  // namespace mwtest
