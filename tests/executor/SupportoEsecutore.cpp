// The main window tests' fixtures are compiled in here too: their Qt
// environment, spy pages and image reset serve these tests unchanged.
#include "mainwindow/MainWindowTestSupport.cpp"

#include "SupportoEsecutore.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/ModBlckImmagine.h"
#include "mainwindow/ProcedureTester.h"

namespace esectest {

// Gives -1 for a block past the end of the image. A command byte is 0 to 255, so a comparison with
// that result never matches a real command.
int lettura(size_t blocco) {
  return blocco < ModBlck::BlocchiEcu.size() ? ModBlck::ComandoLettura(ModBlck::BlocchiEcu[blocco]) : -1;
}

// Builds the fixture in dependency order: globals, message sink and dictionary first, then the
// window that uses them. The bridge comes after MDIForm_Load, so its log starts without traffic
// from loading, and the spy log is cleared last so that chiamate() reports only what the test
// itself causes.
void EsecutoreTest::SetUp() {
  mwtest::AzzeraStato();
  mwtest::Registro().clear();
  for (auto* l : {&ModBlck::ModificheBlocco17, &ModBlck::ModificheBlocco20}) *l = ModBlck::ListaVuota();
  ModMain::FunzioneCancErrSel = 0;
  ModMain::TitoloProgramma = "KVR";
  ModMain::FileConfigurazioneDaSalvare.clear();
  ModBlck::TramaScritturaBlocco5.clear();
  ModBlck::DimenticaMappaConfermata();
  ModBlck::AttesaPipeUsec = 1000000;
  msgbox::setSink([this](const msgbox::Request& r) {
    scatole.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
  // Only the entries that tests look for have text, so a box showing "Entry 29" proves which
  // dictionary index was used.
  std::vector<std::string> lingua0(50);
  lingua0[0] = "KVR Test";
  lingua0[9] = "Entry 9";
  lingua0[29] = "Entry 29";
  lingua0[41] = "Entry 41";
  dizionario.languages = {lingua0};

  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dizionario;
  // With the real timers off, a tick happens when a test calls it, as esegui() does with
  // Timer1_Timer.
  o.timerReali = false;
  gui::FormsEnvironment env;
  env.dictionary = &dizionario;
  for (const std::string& nome : mainwindow::MDIFrm::OrdineCreazione())
    o.pagine[nome] = [nome, env](QWidget* area) -> mainwindow::PaginaMDI* {
      return new PaginaSpiaEsecutore(nome, area, env);
    };
  for (const char* nome : {"FrmTester", "FrmMappetta", "FrmArchivioDatiInstallatore"}) {
    const std::string n = nome;
    o.finestreLaterali[n] = [n, env](QWidget* owner) -> mainwindow::PaginaMDI* {
      auto* p = new PaginaSpiaEsecutore(n, owner, env);
      // Keeps the side window a top-level window although it has the main window as its parent.
      p->setWindowFlag(Qt::Tool);
      return p;
    };
  }
  mdi = std::make_unique<MDIFrmEsecutore>(o);
  mdi->resize(1200, 800);
  mdi->MDIForm_Load();
  ModMain::RichiestaConnessione = 0;
  ModMain::StatoConnessione = 2;
  bridge = std::make_unique<fintobridge::Bridge>();
  mwtest::Registro().clear();
}

// The bridge goes first, which unplugs its seam, then the window. The sink captures this fixture,
// so it must be cleared before the fixture dies; the global hooks are emptied so none reaches the
// next test.
void EsecutoreTest::TearDown() {
  bridge.reset();
  mdi.reset();
  msgbox::setSink({});
  ModMain::OperazioneRichiesta = 0;
  ModTester::LeggiFreezeFrame = nullptr;
  ModArchivioDatiInstallatore::RegistraIntervento = nullptr;
  ModArchivioDatiInstallatore::CancellaIntervento = nullptr;
}

void EsecutoreTest::esegui(int32_t codice) {
  ModMain::OperazioneRichiesta = codice;
  ModMain::StatoConnessione = 2;
  mdi->Timer1_Timer();
}

// Replaces the bridge's seam with one that still logs instruction 6 but answers it with link
// status 0 without asking the ECU model. Other instructions, such as the mode switch 4, are served
// as usual. The lambda holds a raw pointer, so the bridge must stay alive while the seam is in
// use.
void EsecutoreTest::ecuIrraggiungibile() {
  fintobridge::Bridge* b = bridge.get();
  ModPipe::SostitutoBridge = [b](int32_t istr, const std::string& dati) {
    if (istr != 6) return b->servi(istr, dati);
    b->registro.push_back({istr, dati});
    return fintobridge::pacchetto(6, 0, b->modo, {});
  };
}

std::vector<int> EsecutoreTest::comandi() const { return bridge->comandi(); }

std::vector<std::string> EsecutoreTest::testi() const {
  std::vector<std::string> t;
  for (const auto& s : scatole) t.push_back(s.text);
  return t;
}

// Keeps the order of the log, not that of the given forms. The added dot makes the match cover a
// whole form name: "FrmInj" would not pick up "FrmInjSetPopUp.AggiornaSelezioni(1)".
std::vector<std::string> EsecutoreTest::chiamate(const std::vector<std::string>& forms) const {
  std::vector<std::string> out;
  for (const std::string& c : mwtest::Registro())
    for (const std::string& f : forms)
      if (c.rfind(f + ".", 0) == 0) out.push_back(c);
  return out;
}

}  // namespace esectest
