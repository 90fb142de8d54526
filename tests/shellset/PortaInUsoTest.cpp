// The settings page after a real port search: the real main window, the real
// bridge on pipes and the simulated ECU on a pseudo-terminal, its cable
// plugged in only once the search had listed the ports. The page lists the
// port the program connected on and marks it, before any Search.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>

#include "SetTestSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "gui/Image.h"
#include "gui/OptionButton.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"

namespace {

namespace fs = std::filesystem;

class PortaInUsoTest : public ::testing::Test, public kvrtest::FinestraPagine, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    salvati = {ModMain::CartellaProgramma, ModMain::FilePortaCom, ModMain::FileFirmwareMkc, ModMain::FileDefaultGpl,
               ModMain::FileBackupConfigurazione};
    tipoPorta = ModBlck::TipoPorta;
    Prepara({shell::RegistraForm});
    if (HasFatalFailure()) return;
    const std::string stage = rig::Stage().string();
    avviaEcuEBridge(cartella_, ecu, {"--seed", stage + "/lng/06 LPG_ZR100-MAPPA.xqn"});
    if (HasFatalFailure()) return;
    // The program's folder is the bridge's: one port table for both.
    ModMain::CartellaProgramma = cartella_.p.string();
    ModMain::FilePortaCom = (cartella_.p / "PortCom.ini").string();
    ModMain::FileFirmwareMkc = stage + "/bin/KvrQuillon_MKC.frh";
    ModMain::FileDefaultGpl = stage + "/lng/06 LPG_ZR100-MAPPA.xqn";
    ModMain::FileBackupConfigurazione = (cartella_.p / "qn.tmp").string();
    ModBlck::TipoPorta = 0;
    ModMain::StatoConnessione = 0;
  }
  void TearDown() override {
    kvrtest::ChiudiBridge();
    Chiudi();
    ModMain::CartellaProgramma = salvati[0];
    ModMain::FilePortaCom = salvati[1];
    ModMain::FileFirmwareMkc = salvati[2];
    ModMain::FileDefaultGpl = salvati[3];
    ModMain::FileBackupConfigurazione = salvati[4];
    ModBlck::TipoPorta = tipoPorta;
    ModMain::RichiestaConnessione = ModMain::RichiestaOffline = 0;
  }

  rig::Cartella cartella_;
  rig::Ecusim ecu;
  std::vector<std::string> salvati;
  int32_t tipoPorta = 0;
};

TEST_F(PortaInUsoTest, ThePortConnectedOnIsListedAndMarkedBeforeAnySearch) {
  // COM1 is the cable's link, not there yet when the search lists the ports.
  const fs::path cavo = cartella_.p / "cavo";
  ASSERT_TRUE(platform::writeFileBytes((cartella_.p / "PortMap.ini").string(), "[COM1]\r\n" + cavo.string() + "\r\n"));
  ASSERT_TRUE(platform::writeFileBytes(ModMain::FilePortaCom, "\r\n"));
  QTimer collega;
  collega.setSingleShot(true);
  QObject::connect(&collega, &QTimer::timeout, [&] { fs::create_symlink(ecu.pty, cavo); });
  collega.start(300);
  // Never a search without end: STOP after a minute.
  QTimer ferma;
  ferma.setSingleShot(true);
  QObject::connect(&ferma, &QTimer::timeout, [] { ModMain::RichiestaOffline = 1; });
  ferma.start(60000);
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ASSERT_EQ(ModPipe::PortaCorrente, 1);

  // The corner panel's picture opens the settings page.
  auto* angolo = dynamic_cast<shell::FRM_KVRConnected*>(mdi->Form("FRM_KVRConnected"));
  ASSERT_NE(angolo, nullptr);
  QTest::mouseClick(angolo->IMG(), Qt::LeftButton);
  ASSERT_EQ(ModMain::SchedaCorrente, 10);
  auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
  ASSERT_NE(misc, nullptr);
  auto verifica = [misc](const char* quando) {
    SCOPED_TRACE(quando);
    std::vector<std::string> elencate;
    std::string scelta;
    for (int i = 0; i < 8; ++i) {
      auto* o = misc->get<gui::OptionButton>("OptCom", i);
      if (!o->isVisible()) continue;
      const std::string c = o->Caption().toStdString();
      elencate.push_back(c.substr(0, c.find("  ")));
      if (o->Value()) scelta = elencate.back();
    }
    EXPECT_EQ(elencate, (std::vector<std::string>{"Usb", "Com 01"}));
    EXPECT_EQ(scelta, "Com 01");
  };
  verifica("page shown");
  EXPECT_TRUE(Fotografa(misc, "settings-page-connected"));
  // In Italian, chosen on the page: shown again, the same ports.
  auto* italiano = misc->get<gui::OptionButton>("OptLng", 1);
  QTest::mouseClick(italiano, Qt::LeftButton, {}, settest::puntoDiClic(italiano));
  ASSERT_EQ(ModMain::Dizionario.IdLingua(), 1);
  verifica("in Italian");
  EXPECT_TRUE(Fotografa(misc, "settings-page-connected-it"));
}

}  // namespace
