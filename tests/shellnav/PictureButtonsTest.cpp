// Every check and option button drawn as a picture, on every page and side
// window of the main program and on the launcher's window, answers a user's
// click at the centre of its face: its value changes, as a push button's
// would. The buttons are found by walking the real forms, not listed here.
#include <QTest>
#include <algorithm>
#include <set>

#include "NavTestSupport.h"
#include "app/RegistroModuli.h"
#include "gui/CheckBox.h"
#include "gui/OptionButton.h"
#include "launcher/FrmSuite.h"
#include "launcher/ModSuite.h"
#include "platform/TextFile.h"
#include "shell/RegistroForm.h"

using namespace navtest;

namespace {

// The graphical boxes a user can reach now: shown and enabled.
std::vector<QWidget*> facceRaggiungibili(QWidget* radice) {
  std::vector<QWidget*> v;
  for (gui::CheckBox* c : radice->findChildren<gui::CheckBox*>())
    if (c->Style() == 1 && c->isVisible() && c->isEnabled()) v.push_back(c);
  for (gui::OptionButton* o : radice->findChildren<gui::OptionButton*>())
    if (o->Style() == 1 && o->isVisible() && o->isEnabled()) v.push_back(o);
  return v;
}

std::string nomeFaccia(QWidget* w) {
  const auto* c = dynamic_cast<gui::Control*>(w);
  if (!c || c->Name().empty()) return w->metaObject()->className();
  return c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : std::string());
}

int valoreFaccia(QWidget* w) {
  if (auto* c = dynamic_cast<gui::CheckBox*>(w)) return c->Value();
  return dynamic_cast<gui::OptionButton*>(w)->Value() ? 1 : 0;
}

}  // namespace

class PictureButtonsTest : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    // Record on the logger page starts a file: in the test's own folder.
    loggerSalvato = ModMain::FileLoggerTemporaneo;
    ModMain::FileLoggerTemporaneo = cartella.filePath("Logger.tmp").toStdString();
    mdi.reset();
    mainwindow::OpzioniMDIFrm o;
    o.timerReali = false;
    shell::RegistraForm(o);
    ModMain::RegistraModuliPagine(o);
    for (const auto& [nome, crea] : o.finestreLaterali) laterali.push_back(nome);
    mdi = std::make_unique<mwtest::MDIFrmProva>(o);
    mdi->resize(1200, 800);
    mdi->MDIForm_Load();
    mdi->show();
    ModMain::RichiestaConnessione = 0;
  }
  void TearDown() override {
    NavTest::TearDown();
    ModMain::FileLoggerTemporaneo = loggerSalvato;
  }

  // Clicks the centre of every reachable graphical box under `radice` not
  // clicked before. An option button already chosen cannot change, so each
  // group's chosen one is clicked last, after another took the choice.
  void cliccaTutte(QWidget* radice, const std::string& dove) {
    std::vector<QWidget*> v = facceRaggiungibili(radice);
    std::stable_partition(v.begin(), v.end(), [](QWidget* w) { return valoreFaccia(w) == 0; });
    for (QWidget* w : v) {
      if (!visti.insert(w).second || !w->isVisible() || !w->isEnabled()) continue;
      const int prima = valoreFaccia(w);
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
      EXPECT_NE(valoreFaccia(w), prima) << dove << ": " << nomeFaccia(w);
      nomi.insert(nomeFaccia(w));
    }
  }

  std::string loggerSalvato;
  std::vector<std::string> laterali;
  std::set<QWidget*> visti;
  std::set<std::string> nomi;
};

TEST_F(PictureButtonsTest, EveryPictureCheckAndOptionButtonAnswersAClickAtItsCentre) {
  for (int32_t id = 0; id <= 22; ++id) {
    mdi->SelezioneScheda(id);
    cliccaTutte(mdi.get(), "page " + std::to_string(id));
  }
  for (const std::string& nome : laterali) {
    mainwindow::PaginaMDI* f = mdi->Finestra(nome);
    ASSERT_NE(f, nullptr) << nome;
    f->show();
    cliccaTutte(f, nome);
    f->hide();
  }
  // The launcher's window, laid out from a suite file of one command.
  const std::string d = cartella.path().toStdString();
  ASSERT_TRUE(platform::writeFileBytes(d + "/Set.ini", "[CRIPT PROTO]\r\n0\r\n"));
  ASSERT_TRUE(platform::writeFileBytes(d + "/Prog", "x\r\n"));
  ASSERT_TRUE(platform::writeFileBytes(
      d + "/Launcher.ini",
      "[PROG_BAR]\r\n1\r\n[CMD_DATA_0]\r\nSet.ini\r\nProg\r\nOne\r\n1\r\n{NULL}\r\n0\r\n{NULL}\r\n0\r\nPortCom.ini\r\n"));
  launcher::DatiSuite suite;
  std::vector<launcher::ComandoSuite> comandi;
  ASSERT_TRUE(launcher::LeggiLauncherIni(d + "/Launcher.ini", suite, comandi));
  launcher::StatoLanciatore stato;
  launcher::FrmSuite lancio(d, suite, comandi, stato);
  lancio.CreaLeCheckBox(0, 0);
  lancio.ImpostaGraficaSuite(300);
  lancio.show();
  ASSERT_TRUE(lancio.Stop()->isVisible());
  cliccaTutte(&lancio, "launcher");
  EXPECT_FALSE(stato.RicercaAttiva);
  // The walk reached the buttons that are known to be drawn as pictures.
  for (const char* atteso : {"OptRun(0)", "OptRun(1)", "ChkGrdTemp", "ChkGrdPres"})
    EXPECT_TRUE(nomi.count(atteso)) << atteso;
  EXPECT_TRUE(visti.count(lancio.Stop()));
}
