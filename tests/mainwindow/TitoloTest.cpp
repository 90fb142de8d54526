// The main window's title names the configuration file the image holds,
// and only while it holds it: a file opened offline is named no longer once
// a connection has read the ECU's own values in its place. The real main window with every page, the real
// Linkhop and the simulated ECU.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/KqButton.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/config/FRM_KVRSensori.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FrmMisc.h"
#include "shell/RegistroForm.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"
#include "support/ProgrammaSulRig.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_config(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

class TitoloTest : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    using namespace ModMain;
    // The program's own decimal point, not the page tests' comma.
    Inizia(".");
    ASSERT_TRUE(cartella().isValid());
    rispondi = [](const msgbox::Request& r) {
      return r.buttons == msgbox::Buttons::YesNo ? msgbox::No : msgbox::defaultAnswer(r.buttons);
    };
    RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = 0;
    SchedaCorrente = 16;
    PrimoAvvioOffline = 0;
    ModificheOfflineNonSalvate = false;
    TipoHardware = 2;
    SuffissoTitolo.clear();
    kvrtest::CaricaTestiProdotto(cartella().path().toStdString());
    kvrtest::CaricaIniProdotto();
    for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();
    kvrtest::ProgrammaSulRig(rigCartella.p);
    CartellaDati = cartella().path().toStdString() + "/";
    EstensioneFileConfigurazione = "cqn";
    // A file of another car: the ECU's values are not the file's.
    fileAuto = cartella().path().toStdString() + "/Altra auto.cqn";
    fs::copy_file(FileDefaultGpl, fileAuto);
    avviaEcuEBridge(rigCartella, ecu,
                    {"--seed", FileDefaultGpl, "--set", "ident=" + ModGlobFunct::StringaInHex(LeggiIdFirmware(2))});
    if (HasFatalFailure()) return;
    StatoConnessione = 0;
    Apri({shell::RegistraForm, RegistraPagine_firmware, RegistraPagine_pages_changeover, RegistraPagine_pages_config});
    // The user stops the search at start: the program works offline.
    RichiestaConnessione = 0;
    RichiestaOffline = 1;
    mdi->Timer1_Timer();
    ASSERT_EQ(StatoConnessione, 4);
  }
  void TearDown() override {
    mdi.reset();
    kvrtest::ChiudiBridge();
    Chiudi();
    ModMain::SuffissoTitolo.clear();
    ModMain::RichiestaConnessione = ModMain::RichiestaOffline = ModMain::RichiestaUscita = 0;
  }

  // The files page's open, with the file dialog answered.
  void apri(const std::string& file) {
    auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
    mdi->SelezioneScheda(16);
    QTest::mouseClick(menu->BUT_Round(5), Qt::LeftButton);
    ASSERT_EQ(ModMain::SchedaCorrente, 21);
    auto* f = dynamic_cast<firmware::FRM_KVRLoadSave*>(mdi->Form("FRM_KVRLoadSave"));
    f->ScegliFile = [file](QWidget*, bool, const QString&) { return QString::fromStdString(file); };
    QTest::mouseClick(f->get<gui::KqButton>("CmdApriTutto"), Qt::LeftButton);
    QTest::mouseClick(f->get<gui::KqButton>("CmdCerca"), Qt::LeftButton);
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 0);
  }
  std::string titolo() const { return mdi->windowTitle().toStdString(); }

  rig::Cartella rigCartella;
  rig::Ecusim ecu;
  std::string fileAuto;
};

// An edit after the open, the settings page's search, No to saving the
// edits: the image then holds the ECU's values, and the title names no file.
TEST_F(TitoloTest, AConnectionAfterAFileOpenedOfflineNamesNoFile) {
  apri(fileAuto);
  ASSERT_NE(titolo().find("[Altra auto.cqn]"), std::string::npos) << titolo();
  // Another pressure sensor, chosen on the sensors page.
  auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
  mdi->SelezioneScheda(16);
  QTest::mouseClick(menu->BUT_Round(0), Qt::LeftButton);
  auto* strip = dynamic_cast<shell::BarraPulsanti*>(mdi->Form("FRM_KVRMenuTopEx"));
  QTest::mouseClick(strip->BUT_Menu(1), Qt::LeftButton);
  ASSERT_EQ(ModMain::SchedaCorrente, 18);
  auto* sensori = dynamic_cast<config::FRM_KVRSensori*>(mdi->Form("FRM_KVRSensori"));
  gui::ComboBox* c = sensori->Combo("CmbTipoSensMap");
  c->setFocus();
  QTest::keyClick(c, Qt::Key_Down);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 7);
  mdi->Timer1_Timer();
  ASSERT_TRUE(ModMain::ModificheOfflineNonSalvate);

  mdi->SelezioneScheda(10);
  auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
  QTest::mouseClick(misc->get<gui::KqButton>("CmdSearchCom"), Qt::LeftButton);
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ASSERT_FALSE(scatole.empty());
  EXPECT_EQ(scatole.back().buttons, msgbox::Buttons::YesNo);
  EXPECT_EQ(titolo().find("Altra auto"), std::string::npos) << titolo();
  EXPECT_EQ(mdi->windowTitle().count('['), 0) << titolo();
}

// The image still holds the file after the user picks another language on
// the settings page: the title, rebuilt in that language, names it still,
// and again after the way back.
TEST_F(TitoloTest, ALanguageChangeKeepsTheNameOfTheFileTheImageHolds) {
  apri(fileAuto);
  ASSERT_NE(titolo().find("[Altra auto.cqn]"), std::string::npos) << titolo();
  mdi->SelezioneScheda(10);
  auto* misc = dynamic_cast<shell::FrmMisc*>(mdi->Form("FrmMisc"));
  for (int lingua : {1, 0}) {
    QTest::mouseClick(misc->get<gui::KqButton>("BUT_Lang", lingua), Qt::LeftButton);
    ASSERT_EQ(ModMain::Dizionario.IdLingua(), lingua);
    EXPECT_NE(titolo().find("[Altra auto.cqn]"), std::string::npos) << lingua << ": " << titolo();
    const std::string offline = gui::dictText(mdi->Dizionario(), 47).toStdString();
    EXPECT_NE(titolo().find("[" + offline + "]"), std::string::npos) << lingua << ": " << titolo();
  }
}

}  // namespace
