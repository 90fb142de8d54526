// Screenshots of what a user sees: the real start path on a private copy of
// the staged tree, the real bridge, the simulated ECU (demo profile, LPG
// template) on a pseudo-terminal named as COM1. Saves, into screenshots/ of
// the working directory (the build folder under ctest):
//   live.png          the live-data page at its design size,
//   live-window.png   the whole main window showing it,
//   home.png          the main window on the home page (page id 16),
//   settings.png      the main window on the settings page (page id 10).
//
// The main window finds the ECU, reads it whole and polls it by itself; the
// pictures are taken once a few seconds of engine have reached the image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "LiveTestSupport.h"
#include "app/ModMainAvvio.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "mainwindow/MDIFrm.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "gui/Label.h"
#include "shell/FRM_KVRMain.h"
#include "shell/Tachyonizer.h"
#include "support/TestStage.h"

namespace fs = std::filesystem;

namespace {

fs::path Stage() { return fs::path(livetest::StageFolder()); }

fs::path Source() {
  const char* s = std::getenv("KVR_SOURCE_DIR");
  return s ? fs::path(s) : fs::current_path().parent_path();
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path().toStdString();
    base = root / "inst";
    bin = base / "bin";
    fs::create_directories(bin);
    for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && (name == "LinkhopQ" || name.find('.') != std::string::npos))
        fs::copy_file(e.path(), bin / name);
    }
    fs::copy(Stage() / "lng", base / "lng", fs::copy_options::recursive);
    platform::writeLines((base / "lng" / "dqn.con").string(), {"0"});
    fs::create_directories(root / "home" / "Documents");
    qputenv("HOME", QByteArray::fromStdString((root / "home").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "home" / ".config").string()));
    ModMain::StatoConnessione = 0;
    ModMain::RichiestaUscita = ModMain::RichiestaOffline = ModMain::RichiestaConnessione = 0;
    ModMain::OperazioneRichiesta = 0;
    msgbox::setSink([this](const msgbox::Request& r) {
      boxes.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    out = kvrtest::CartellaFoto();
  }
  void TearDown() override {
    ModMain::RichiestaUscita = 1;
    (void)QTest::qWaitFor([] { return mainwindow::MDIFrm::Istanza() == nullptr; }, 20000);
    ModPipe::TerminaBridge();
    if (sim.pid() > 0 && sim.running()) sim.kill(2000);
    msgbox::setSink({});
  }

  bool StartSimulator() {
    const std::string ptyFile = (root / "sim.pty").string();
    const std::string seed = (base / "lng" / "06 LPG_ZR100-MAPPA.xqn").string();
    if (!sim.start((Stage() / "bin" / "ecusim").string(),
                   {"--defs", (bin / "SetObd.ini").string(), "--profile", (Source() / "sim/profiles/demo").string(),
                    "--seed", seed, "--pty-file", ptyFile}))
      return false;
    std::string said;
    const bool ready = platform::waitUntil(
        [&] {
          said += sim.read(sim.bytesAvailable());
          return said.find("ECUSIM READY") != std::string::npos || !sim.running();
        },
        30e6, sim.readFd());
    if (!ready || said.rfind("ECUSIM PTY ", 0) != 0) return false;
    pty = said.substr(11, said.find('\n') - 11);
    return true;
  }

  void Save(QWidget* w, const char* name) {
    const QString path = out + "/" + name;
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
  }

  QTemporaryDir tmp;
  fs::path root, base, bin;
  platform::ChildProcess sim;
  std::string pty;
  QString out;
  std::vector<std::string> boxes;
};

TEST_F(Screenshots, LiveHomeAndSettingsPagesWithTheSimulatedEngine) {
  ASSERT_TRUE(StartSimulator());
  platform::writeLines((bin / "PortMap.ini").string(), {"[COM1]", pty});
  platform::writeLines((bin / "PortCom.ini").string(), {"1"});

  ModMain::OpzioniAvvio o;
  o.variante = ModMain::Variante::Principale;
  o.cartellaProgramma = bin.string();
  o.chiudiBridgeAttivi = false;
  ModMain::Finestre = ModMain::FinestreReali();
  // The first link tick runs inside the start; a search that finds nothing
  // in a minute is stopped as the user's STOP button would.
  QTimer::singleShot(60000, [] {
    if (ModMain::StatoConnessione == 0) ModMain::RichiestaOffline = 1;
  });
  ModMain::Main(o);
  mainwindow::MDIFrm* mdi = mainwindow::MDIFrm::Istanza();
  ASSERT_NE(mdi, nullptr);
  // The page area at the page's design size: 12000 x 7005 twips inside a
  // window of 12345 x 10230 twips (823 x 682 pixels at 96 dpi).
  mdi->showNormal();
  const QSize frame = mdi->frameGeometry().size() - mdi->geometry().size();
  mdi->resize(QSize(823, 682) - frame);
  QTest::qWait(200);

  // The search ends connected (state 2); offline (4) means it found nothing.
  (void)QTest::qWaitFor([] { return ModMain::StatoConnessione == 2 || ModMain::StatoConnessione == 4; }, 90000);
  ASSERT_EQ(ModMain::StatoConnessione, 2) << "the main window did not connect to the simulated ECU";
  mdi->SelezioneScheda(0);
  auto* page = dynamic_cast<shell::FRM_KVRMain*>(mdi->Form("FRM_KVRMain"));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->designSize().Width, page->ScaleWidth());
  // The shipped dictionary's texts of the page's section, in English.
  EXPECT_EQ(page->get<gui::Label>("LBL_TitoloCorrezioni")->Caption().toStdString(), "Active corrections");
  EXPECT_EQ(page->TK_TRID->TK_Dida1().toStdString(), "\u00B0C");
  EXPECT_EQ(page->TK_TRID->TK_Dida2().toStdString(), "Water temp.");
  EXPECT_EQ(page->TK_RPM->TK_Dida1().toStdString(), "RPM");

  // A few seconds of engine: the needle follows the ECU's engine speed.
  const int32_t first = ModBlck::BlocchiEcu[1].Valori.at(32);
  (void)QTest::qWaitFor([&] { return ModBlck::BlocchiEcu[1].Valori.at(32) != first; }, 10000);
  mdi->Timer2_Timer();
  const int32_t rpm = ModBlck::BlocchiEcu[1].Valori.at(32);
  EXPECT_GT(rpm, 0) << "the demo engine runs";
  EXPECT_EQ(page->TK_RPM->TK_ValCha().toStdString(), std::to_string(rpm));
  EXPECT_FLOAT_EQ(page->TK_RPM->TK_ValOre(), std::min(60.0f, static_cast<float>(rpm / 100.0)));

  Save(page, "live.png");
  Save(mdi, "live-window.png");
  EXPECT_EQ(page->grab().size(), QSize(800, 467));

  mdi->SelezioneScheda(16);
  QTest::qWait(300);
  Save(mdi, "home.png");
  mdi->SelezioneScheda(10);
  QTest::qWait(300);
  Save(mdi, "settings.png");
  for (const std::string& b : boxes) std::cout << "message box: " << b << "\n";
}

}  // namespace
