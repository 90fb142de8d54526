// End to end: the real main window connects through the real Linkhop to the
// simulated ECU running an older firmware, goes to the firmware page by
// itself, updates the ECU with the shipped image (checked by the simulator
// at 0 differences) and carries the configuration across; the files page
// saves and loads a configuration file against the same ECU.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"
#include "support/FineBridge.h"

namespace {

namespace fs = std::filesystem;

// The older firmware the simulated ECU starts with: 05.70 of 03/03/2015,
// the same product words as the shipped image.
std::string identificazioneVecchia() {
  std::string id = std::string("\x05\x70\x03\x03\x20\x15", 6) + " KVRQ QN MKC";
  id.resize(38, ' ');
  return ModGlobFunct::StringaInHex(id);
}

class EcuSimTest : public fwtest::PagineTest {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    const std::string stage = fwtest::CartellaStage();
    log = (cartella_.p / "sim.log").string();
    const std::string controllo = (cartella_.p / "ctl.sock").string();
    ASSERT_TRUE(ecu.avvia({"--fast", "--control", controllo, "--log", log, "--seed",
                           stage + "/lng/06 LPG_ZR100-MAPPA.xqn", "--set", "ident=" + identificazioneVecchia(),
                           "--set", "expect_image=" + stage + "/bin/KvrQuillon_MKC.frh", "--set", "engine=manual",
                           "--set", "key=off"}));
    ASSERT_TRUE(comandi.connect(controllo));
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella_.p, ecu.pty));
    using namespace ModMain;
    CartellaProgramma = cartella_.p.string();
    FilePortaCom = (cartella_.p / "PortCom.ini").string();
    FileFirmwareMkc = stage + "/bin/KvrQuillon_MKC.frh";
    FileZoneFlashMkb = stage + "/bin/Flash_MKB.ini";
    FileDefaultGpl = stage + "/lng/06 LPG_ZR100-MAPPA.xqn";
    FileBackupConfigurazione = percorso("qn.tmp");
    ModBlck::TipoPorta = 2;
    StatoConnessione = 0;
  }
  void TearDown() override {
    kvrtest::ChiudiBridge();
    fwtest::PagineTest::TearDown();
  }
  // A connection as the program makes it: port search, identification,
  // full read, the firmware check.
  void connetti() {
    ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
  }
  std::string chiedi(const std::string& c) {
    const std::string r = comandi.request(c);
    EXPECT_EQ(r.rfind("OK", 0), 0u) << c << ": " << r;
    return r.size() > 3 ? r.substr(3) : std::string();
  }

  rig::Cartella cartella_;
  rig::Ecusim ecu;
  platform::LineSocketClient comandi;
  std::string log;
};

TEST_F(EcuSimTest, UpdateFromAnOlderFirmwareCarriesTheConfigurationAcross) {
  // A configuration of this vehicle, different from the seed.
  chiedi("map 4,5=201");
  chiedi("cb 3=77");
  const std::string cella = chiedi("map 4,5");
  connetti();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  // The connection went to the firmware page through the sections strip.
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  auto* p = firmware();
  EXPECT_TRUE(p->control("CmdUpdate")->Enabled());
  fotografa(p, "firmware-advice");

  p->get<gui::KqButton>("CmdUpdate")->Click();
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 6);
  p->get<gui::KqButton>("CmdOk")->Click();
  ASSERT_EQ(p->UltimoEsito(), firmware::Esito::Riuscito) << p->Messaggio().toStdString();
  EXPECT_TRUE(ModGlobFunct::EsisteFile(ModMain::FileBackupConfigurazione));
  const std::string registro = platform::readFileBytes(log).value_or("");
  EXPECT_NE(registro.find("image check: 0 differences"), std::string::npos);
  // The new firmware runs with the vehicle's configuration.
  EXPECT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::FirmwareAtteso);
  EXPECT_EQ(chiedi("map 4,5"), cella);
  EXPECT_EQ(chiedi("cb 3"), "77");

  // The next tick leaves state 6, the one after connects again: same build now.
  mdi->Timer1_Timer();
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  mdi->SelezioneScheda(13);
  EXPECT_EQ(p->Messaggio().trimmed(), p->T(23));
}

TEST_F(EcuSimTest, SaveAndOpenAConfigurationFileThroughTheFilesPage) {
  ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
  connetti();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ModMain::OperazioneRichiesta = 0;
  mdi->SelezioneScheda(21);
  auto* f = file();
  chiedi("map 1,1=123");
  f->CmdSave_Click();
  f->get<gui::ComboBox>("CmbCostruttori")->setText("FIAT");
  f->get<gui::TextBox>("TxtModello")->setText("PANDA");
  f->CmdOk_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 8);
  mdi->Timer1_Timer();
  const std::string salvato = ModMain::CartellaDati + "FIAT_PANDA__.cqn";
  ASSERT_TRUE(ModGlobFunct::EsisteFile(salvato));
  EXPECT_TRUE(testi().empty());

  // Changed in the ECU, then the file opened from the list writes it back.
  chiedi("map 1,1=9");
  f->CmdApriTutto_Click();
  auto* l = f->get<gui::ListBox>("LstFile");
  ASSERT_EQ(l->ListCount(), 1);
  l->setListIndex(0);
  f->CmdOk_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  mdi->Timer1_Timer();
  EXPECT_EQ(chiedi("map 1,1"), "123");
  EXPECT_TRUE(testi().empty());
}

}  // namespace
