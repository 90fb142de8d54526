// The ways off a firmware update, end to end: the real main window with the
// real strips, corner panel, home menu, changeover panel and firmware page,
// connected through the real Linkhop to the simulated ECU running an older
// firmware. While the update holds the link nothing takes the program off
// the firmware page or out of the update (a strip's button is not even
// latched); an update that fails, also because the bridge died under it,
// leaves its outcome on the page until the user presses Cancel; and the
// end of the program with the ECU left without firmware asks first.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "core/FirmwareImage.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainEcu.h"
#include "firmware/FrmFirmware.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/FRM_KVRMenuTop2.h"
#include "shell/RegistroForm.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraPagine.h"
#include "support/ProgrammaSulRig.h"
#include "support/TestStage.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_pages_changeover(mainwindow::OpzioniMDIFrm& o);

namespace {

// The older firmware the simulated ECU runs: 05.70 of 03/03/2015 with the
// shipped image's product words, so the program advises the update.
std::string identificazioneVecchia() {
  std::string id = std::string("\x05\x70\x03\x03\x20\x15", 6) + " KVRQ QN MKC";
  id.resize(38, ' ');
  return ModGlobFunct::StringaInHex(id);
}

class UsciteAggiornamentoTest : public ::testing::Test, public kvrtest::ControlloEcusim, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    using namespace ModMain;
    // The program's own decimal point, not the page tests' comma.
    Inizia(".");
    ASSERT_TRUE(cartella().isValid());
    rispondi = [this](const msgbox::Request& r) {
      return r.buttons == msgbox::Buttons::YesNo ? siNo : msgbox::defaultAnswer(r);
    };
    RichiestaConnessione = RichiestaOffline = RichiestaFirmware = RichiestaUscita = RichiestaAutoTuning = 0;
    SchedaCorrente = 16;
    EcuVerDatiIn = EcuVerNewMka = EcuVer2ndGen = -1;
    TipoHardware = 2;
    AvviaVersionePrecedente = 0;
    EcuSenzaFirmware = false;
    SuffissoTitolo.clear();
    IdentitaBoot = std::string("\x42\x01\x04\x21\x02\x64", 6);
    EstensioneFileConfigurazione = "cqn";
    TitoloProgramma = "CorvidOBD KVR";
    const std::string stage = kvrtest::CartellaStage();
    ModBlck::CaricaDefinizioniBlocchi(stage + "/bin/SetObd.ini");
    for (BloccoEcu& b : ModBlck::BlocchiEcu) b.RispostaGrezza.clear();
    kvrtest::CaricaTestiProdotto(cartella().path().toStdString());

    kvrtest::ProgrammaSulRig(rigCartella.p);
    FileBackupConfigurazione = cartella().path().toStdString() + "/qn.tmp";
    CartellaDati = cartella().path().toStdString() + "/";
    ModBlck::MolAttesaGlobale = 3;
    const std::string ident =
        soloBuildPrecedente ? ModGlobFunct::StringaInHex(LeggiIdFirmware(2)) : identificazioneVecchia();
    avviaEcuEBridge(rigCartella, ecu,
                    {"--seed", stage + "/lng/06 LPG_ZR100-MAPPA.xqn", "--set", "ident=" + ident, "--set",
                     "engine=manual", "--set", "key=off"},
                    {"[NumResend]", "2"});
    if (HasFatalFailure()) return;
    // The image's own version, one build older: the update is advised, and
    // nothing about the page or its panels changes by itself.
    if (soloBuildPrecedente) dato("fault fw=older-build");
    StatoConnessione = 0;

    Apri({shell::RegistraForm, RegistraPagine_firmware, RegistraPagine_pages_changeover});
    RichiestaConnessione = 0;
  }
  void TearDown() override {
    ModBlck::PausaProcedura = nullptr;
    mdi.reset();
    kvrtest::ChiudiBridge();
    Chiudi();
    ModMain::MostraMessaggioFirmware = nullptr;
    ModMain::EcuSenzaFirmware = false;
    ModMain::RichiestaUscita = ModMain::RichiestaOffline = ModMain::RichiestaConnessione = ModMain::RichiestaFirmware = 0;
  }

  firmware::FrmFirmware* firmware() const { return dynamic_cast<firmware::FrmFirmware*>(mdi->Form("FrmFirmware")); }
  shell::FRM_KVRMenuTop2* sezioni() const { return dynamic_cast<shell::FRM_KVRMenuTop2*>(mdi->Form("FRM_KVRMenuTop2")); }
  gui::KqButton* pulsante(const char* nome) const { return firmware()->get<gui::KqButton>(nome); }
  std::vector<bool> latch() const {
    std::vector<bool> v;
    for (int i = 0; i < 8; ++i) v.push_back(sezioni()->BUT_Menu(i)->Value());
    return v;
  }
  bool chiesto(const std::string& parte) const {
    for (const auto& s : scatole)
      if (s.buttons == msgbox::Buttons::YesNo && s.text.find(parte) != std::string::npos) return true;
    return false;
  }
  std::string domandaSenzaFirmware() const {
    const int base = gui::findMarker(mdi->Dizionario(), "[MDIFrm_SenzaFirmware]", 0);
    return ModMain::Dizionario.VoceDizionario(ModMain::Dizionario.IdLingua(), base + 1);
  }

  // Connected to the older firmware: the program goes to the firmware page
  // by itself; the user presses Update, and the next tick enters the update.
  void finoAllAggiornamento() {
    ModMain::RichiestaConnessione = 1;
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    // An older build only advises the update; the user opens the page.
    if (soloBuildPrecedente) {
      ASSERT_EQ(ModMain::AggiornamentoFirmwareSuggerito, -1);
      auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
      QTest::mouseClick(menu->BUT_Round(6), Qt::LeftButton);
    }
    ASSERT_EQ(ModMain::SchedaCorrente, 13);
    QTest::mouseClick(pulsante("CmdUpdate"), Qt::LeftButton);
    mdi->Timer1_Timer();
    ASSERT_EQ(ModMain::StatoConnessione, 6);
    ASSERT_TRUE(pulsante("CmdOk")->isEnabled());
  }
  // The update's pauses with the main window's 50 ms timer firing in them,
  // as it does while the update waits; `prima` runs before each.
  void tickNellePause(std::function<void(int)> prima = {}) {
    ModBlck::PausaProcedura = [this, prima, n = 0](double us) mutable {
      if (prima) prima(++n);
      mdi->Timer1_Timer();
      ModLingue::AttendiMicrosecondi(us);
    };
  }
  // A failed update's outcome, shown, stays through the ticks that follow:
  // nothing has left the update, the state, the page, the outcome.
  void esitoResta() {
    const QString esito = firmware()->Messaggio();
    EXPECT_FALSE(esito.trimmed().isEmpty());
    for (int i = 0; i < 3; ++i) mdi->Timer1_Timer();
    EXPECT_FALSE(mdi->Scaricato());
    EXPECT_EQ(ModMain::StatoConnessione, 6);
    EXPECT_EQ(ModMain::SchedaCorrente, 13);
    EXPECT_TRUE(firmware()->isVisible());
    EXPECT_EQ(firmware()->Messaggio(), esito);
  }

  rig::Cartella rigCartella;
  rig::Ecusim ecu;
  msgbox::Answer siNo = msgbox::No;
  // The ECU runs the image's version in an older build instead of an older
  // version (set before SetUp).
  bool soloBuildPrecedente = false;
};

class UsciteBuildPrecedenteTest : public UsciteAggiornamentoTest {
 protected:
  void SetUp() override {
    soloBuildPrecedente = true;
    UsciteAggiornamentoTest::SetUp();
  }
};

// Between Update and OK every way out is tried as the user tries it (the
// strips and the changeover panel are live: the ECU runs only an older
// build, so the page left them as they were); then
// OK with the ECU silent from the first chunk on, and the outcome stays
// through the ticks that follow until Cancel.
TEST_F(UsciteBuildPrecedenteTest, AnUpdateInProgressKeepsItsPageAgainstEveryWayOut) {
  finoAllAggiornamento();
  if (HasFatalFailure()) return;
  const std::vector<bool> latchPrima = latch();
  ASSERT_TRUE(latchPrima[6]);

  // A strip button: no page change, and the strip keeps its latch.
  for (int i : {1, 3, 0}) {
    SCOPED_TRACE(i);
    QTest::mouseClick(sezioni()->BUT_Menu(i), Qt::LeftButton);
    EXPECT_EQ(ModMain::SchedaCorrente, 13);
    EXPECT_EQ(latch(), latchPrima);
  }
  // HOME, and Esc on the strip, on the page and on the changeover panel.
  auto* angolo = dynamic_cast<shell::FRM_KVRConnected*>(mdi->Form("FRM_KVRConnected"));
  QTest::mouseClick(angolo->get<gui::KqButton>("BUT_HOME"), Qt::LeftButton);
  QTest::keyClick(sezioni()->BUT_Menu(2), Qt::Key_Escape);
  QTest::keyClick(pulsante("CmdOk"), Qt::Key_Escape);
  mainwindow::PaginaMDI* commutatore = mdi->Form("FrmCommutatore");
  ASSERT_TRUE(commutatore->isVisible());
  QTest::keyClick(commutatore, Qt::Key_Escape);
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  // The changeover switch asks the ECU nothing that would wait for the end.
  auto* logo = commutatore->get<gui::Image>("ImgLogoS");
  QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // The close box.
  mdi->close();
  EXPECT_FALSE(mdi->Scaricato());
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  mdi->Timer1_Timer();
  EXPECT_EQ(ModMain::StatoConnessione, 6);
  EXPECT_EQ(latch(), latchPrima);

  // OK: the ECU stops answering at the first chunk.
  dato("fault drop-after=0 cmd=0x08 mode=silent");
  tickNellePause();
  QTest::mouseClick(pulsante("CmdOk"), Qt::LeftButton);
  ModBlck::PausaProcedura = nullptr;
  ASSERT_NE(firmware()->UltimoEsito(), firmware::Esito::Riuscito);
  esitoResta();
  mdi->close();
  EXPECT_FALSE(mdi->Scaricato());
  EXPECT_FALSE(chiesto(domandaSenzaFirmware()));

  // Cancel is the way out: the program looks for the ECU again, which now
  // answers as boot loader, and the firmware page follows.
  ASSERT_NO_FATAL_FAILURE(riattacca());
  QTest::mouseClick(pulsante("CmdCancel"), Qt::LeftButton);
  mdi->Timer1_Timer();
  mdi->Timer1_Timer();
  EXPECT_NE(ModMain::StatoConnessione, 6);
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  EXPECT_FALSE(mdi->Scaricato());
}

// The bridge dies half way through the flash: the link's time-out asks to
// go offline and to close, and neither happens while the update holds the
// link. Cancel lets go; the close the time-out asked for then asks the user
// first, the ECU having been left without firmware. In either language,
// with a picture of the page as the user then sees it.
class UsciteInLinguaTest : public UsciteAggiornamentoTest, public ::testing::WithParamInterface<int> {};

TEST_P(UsciteInLinguaTest, ALostBridgeLeavesTheOutcomeOnThePageUntilTheUserMovesOn) {
  Lingua(GetParam());
  finoAllAggiornamento();
  if (HasFatalFailure()) return;
  // Two bar growths of six pauses each come before the chunks.
  tickNellePause([](int n) {
    if (n == 13) ::kill(static_cast<pid_t>(ModPipe::PidBridge()), SIGKILL);
  });
  QTest::mouseClick(pulsante("CmdOk"), Qt::LeftButton);
  ModBlck::PausaProcedura = nullptr;
  ASSERT_FALSE(mdi->Scaricato());
  EXPECT_NE(firmware()->UltimoEsito(), firmware::Esito::Riuscito);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  esitoResta();
  EXPECT_FALSE(chiesto(domandaSenzaFirmware()));
  EXPECT_TRUE(kvrtest::Fotografa(mdi.get(), GetParam() == 0 ? "firmware-bridge-lost-en" : "firmware-bridge-lost-it"));

  QTest::mouseClick(pulsante("CmdCancel"), Qt::LeftButton);
  siNo = msgbox::Yes;
  mdi->Timer1_Timer();
  EXPECT_TRUE(chiesto(domandaSenzaFirmware()));
  EXPECT_TRUE(mdi->Scaricato());
}

// The ECU found waiting in its boot loader when the program starts: the
// program marks it so itself, and the home menu's exit and the close box
// ask first. The question names the page as the main-sections strip does,
// and its preselected answer keeps the program: answered by default, and
// by No, the program stays; Yes ends it at the next tick.
TEST_F(UsciteAggiornamentoTest, ExitWithTheEcuFoundInItsBootLoaderAsksFirst) {
  dato("boot");
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);
  ASSERT_EQ(ModMain::SchedaCorrente, 13);
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  for (int lingua : {1, 0}) {
    Lingua(lingua);
    const std::string pagina = gui::textAfterMarker(mdi->Dizionario(), "[Start_KVR_FRM_MENU]", 7);
    EXPECT_NE(domandaSenzaFirmware().find(" " + pagina + " "), std::string::npos) << domandaSenzaFirmware();
  }
  auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
  mdi->SelezioneScheda(16);
  ASSERT_EQ(ModMain::SchedaCorrente, 16);

  const auto comeScelto = rispondi;
  rispondi = [](const msgbox::Request& r) { return msgbox::defaultAnswer(r); };
  QTest::mouseClick(menu->BUT_Round(7), Qt::LeftButton);
  ASSERT_TRUE(chiesto(domandaSenzaFirmware()));
  EXPECT_EQ(scatole.back().preselected, msgbox::No);
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  rispondi = comeScelto;
  scatole.clear();
  mdi->close();
  EXPECT_TRUE(chiesto(domandaSenzaFirmware()));
  mdi->Timer1_Timer();
  EXPECT_FALSE(mdi->Scaricato());

  siNo = msgbox::Yes;
  scatole.clear();
  QTest::mouseClick(menu->BUT_Round(7), Qt::LeftButton);
  EXPECT_TRUE(chiesto(domandaSenzaFirmware()));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  mdi->Timer1_Timer();
  EXPECT_EQ(std::count_if(scatole.begin(), scatole.end(),
                          [](const msgbox::Request& r) { return r.buttons == msgbox::Buttons::YesNo; }),
            1);
  EXPECT_TRUE(mdi->Scaricato());
}

// Asked into programming mode, its answer lost: the ECU waits there, and
// the program marks it so. Once it runs its firmware again (its key turned
// off and on) and the program has read it so, ending the program asks
// nothing.
TEST_F(UsciteAggiornamentoTest, ExitAsksNothingOnceTheEcuAnswersAsItsFirmwareAgain) {
  finoAllAggiornamento();
  if (HasFatalFailure()) return;
  dato("fault lost-answer cmd=0x06 always");
  QTest::mouseClick(pulsante("CmdOk"), Qt::LeftButton);
  ASSERT_NE(firmware()->UltimoEsito(), firmware::Esito::Riuscito);
  EXPECT_EQ(dato("status").rfind("PROG", 0), 0u);
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  dato("fault clear");
  dato("power-cycle");
  QTest::mouseClick(pulsante("CmdCancel"), Qt::LeftButton);
  for (int i = 0; i < 10 && (ModMain::StatoConnessione != 2 || ModMain::RichiestaConnessione != 0); ++i) mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_FALSE(ModMain::EcuSenzaFirmware);
  mdi->close();
  mdi->Timer1_Timer();
  EXPECT_FALSE(chiesto(domandaSenzaFirmware()));
  EXPECT_TRUE(mdi->Scaricato());
}

INSTANTIATE_TEST_SUITE_P(Lingue, UsciteInLinguaTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "English" : "Italian"; });

}  // namespace
