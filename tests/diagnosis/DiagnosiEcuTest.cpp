// The diagnosis page and the wizard against the real bridge and the
// simulated ECU: procedures 3, 4 and 6 each leave block 15 as it was, the
// cylinder test reports what the ECU found on the enabled cylinders, the
// injector test and the idle cell land in the ECU, a refused restore keeps
// the wizard open until Exit gets it through, and the pictures of the page
// and of the wizard in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/FRM_KVRDiagnosi.h"
#include "diagnosis/FrmWizard.h"
#include "diagnosis/ModDiagnosi.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/KqButton.h"
#include "gui/PictureBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "maps/ModRetta.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "../obd/DizionarioReale.h"
#include "support/TestStage.h"

void RegistraPagine_diagnosis(mainwindow::OpzioniMDIFrm& o);

namespace {

// Fixture in which the test itself drives time: nothing moves until tick() refreshes the wizard
// and lets the main window's timer serve the code waiting in ModMain::OperazioneRichiesta.
// chiedi() and numero() speak to the simulated ECU directly, while leggi() brings blocks into the
// program's image, so a value set in the ECU is unknown to the page until its block is read.
class DiagnosiEcuTest : public ::testing::Test, protected kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    // Every box is recorded and answered at once, so no test stops on a dialog. Tests then use
    // scatole to tell whether the user would have been warned.
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? msgbox::Yes : msgbox::defaultAnswer(r.buttons);
    });
    diagnosis::SuonaAvviso = [] {};
    dizionarioReale().current = 0;
    CaricaDefinizioniEConfigurazione();
    salvato = ModMain::Dizionario;
    ModMain::Dizionario.CaricaDaByte(platform::readFileBytes((rig::Stage() / "lng" / "dqn.diz").string()).value_or(""));
    ModMain::Dizionario.SetPathAttualeLingua(lingua.filePath("dqn.con").toStdString());
    ModMain::Dizionario.SetIdLingua(0);
    ModMain::OperazioneRichiesta = 0;
    ModMain::WizardAttivo = 0;
    ModMain::StatoDiagnosi.fill(2);
    ModMain::EcuVerNewMka = -1;

    avviaEcuEBridge(cartella, ecu);
    // A fatal assertion inside a helper only leaves that helper, so SetUp has to stop here by
    // itself.
    if (HasFatalFailure()) return;
    chiedi("key on");
    chiedi("engine start");
    // The engine needs real time to turn: up to 200 polls 20 ms apart, about 4 seconds, before the
    // assertion below gives up.
    for (int i = 0; i < 200 && numero("get 1:32") <= 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(numero("get 1:32"), 0);

    mdi = kvrtest::ApriFinestraCollegata({RegistraPagine_diagnosis}, OpzioniDizionarioReale());
    // The blocks are read before the page is shown, so its first display already works on the
    // ECU's values.
    leggi({0, 1, 2, 3, 5, 15});
    pagina = kvrtest::MostraPagina<diagnosis::FRM_KVRDiagnosi>(*mdi, 22, "FRM_KVRDiagnosi");
    ASSERT_NE(pagina, nullptr);
  }
  void TearDown() override {
    // The window goes first, while the bridge, the dictionary and the message sink it may use are
    // still there. With no event loop running, objects given to deleteLater() disappear only when
    // their DeferredDelete events are sent by hand.
    mdi.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kvrtest::ChiudiBridge();
    ModMain::Dizionario = salvato;
    // The sink captures this fixture, so it must not outlive it.
    msgbox::setSink({});
    diagnosis::SuonaAvviso = {};
    ModMain::OperazioneRichiesta = 0;
    ModMain::WizardAttivo = 0;
    ModMain::StatoConnessione = 0;
  }
  // Values come from the ECU and not from the image, so comparing two of these lists proves what
  // was really written. Entries 15 to 22 are the eight cylinder settings, followed by 32, 33 and
  // 5.
  std::vector<int32_t> blocco15() {
    std::vector<int32_t> v;
    for (int k : {15, 16, 17, 18, 19, 20, 21, 22, 32, 33, 5}) v.push_back(numero("get 15:" + std::to_string(k)));
    return v;
  }
  // Looked up anew at each call: the result is null once the wizard has closed, which is how the
  // tests see the end of a procedure.
  diagnosis::FrmWizard* wizard() const {
    return dynamic_cast<diagnosis::FrmWizard*>(mdi->FinestraCaricata("FrmWizard"));
  }
  void esegui() {
    // Set again before each timer call, so that a state left by an earlier failed operation does
    // not decide this one.
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
  }
  // One refresh of the wizard, then the executor's tick when a code waits.
  void tick(int n = 1) {
    // The refresh comes before the executor, so a code queued by the wizard is served in the same
    // pass and its result is seen in the next. The wizard is looked up in each pass because it may
    // have closed in the one before.
    for (int i = 0; i < n; ++i) {
      if (auto* w = wizard(); w && ModMain::WizardAttivo == -1) w->TMR_Wizard_Proc();
      if (ModMain::OperazioneRichiesta != 0) esegui();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void premi(gui::KqButton* b) {
    // A button may still show the state of the previous step; one refresh is allowed to enable it,
    // and after that a disabled button is a failure.
    if (!b->isEnabled()) tick();
    ASSERT_TRUE(b->isEnabled());
    b->Click();
  }
  // Procedure 4 or 6 started and its test settings written.
  diagnosis::FrmWizard* inImpostazioniDiTest(int procedura) {
    // Procedures count from 1 and the page's buttons from 0. The first tick writes the settings,
    // the second lets the wizard refresh after the write.
    pagina->cmd_diagexec_Click(procedura - 1);
    tick(2);
    return wizard();
  }
  // Runs a started procedure: Yes, the test, the sampling, the verdict;
  // false when it never reached one.
  bool finoAlVerdetto(diagnosis::FrmWizard* w) {
    for (int i = 0; i < 3 && w->CmdSi()->isEnabled() == false; ++i) tick();
    premi(w->CmdSi());
    for (int i = 0; i < 200; ++i) {
      tick();
      // Steps 32, 43 and 62 are where procedures 3, 4 and 6 show their verdict.
      if (w->Step == 32 || w->Step == 43 || w->Step == 62) return true;
      // The held pressure reaches the image as the poll would bring it.
      if (w->Step == 42 && w->Contatore() == 0) leggi({1});
    }
    return false;
  }
  QString T(int n) const {
    // Texts are found by their distance from the section marker in the current language, so the
    // checks hold no literal wording.
    return gui::dictText(dizionarioReale(), gui::findMarker(dizionarioReale(), "[Frm_Wizard]", 0) + n);
  }
  // Declared before ecu so that it is destroyed after it, members being destroyed in reverse
  // order.
  rig::Cartella cartella;
  rig::Ecusim ecu;
  QTemporaryDir lingua;
  ClsLingue salvato;
  std::vector<std::string> scatole;
  std::unique_ptr<kvrtest::MDIFrmSenzaCollegamento> mdi;
  // Not owned here; usable only while mdi lives.
  diagnosis::FRM_KVRDiagnosi* pagina = nullptr;
};

TEST_F(DiagnosiEcuTest, EcuTestsLeaveBlock15AsItStarted) {
  // The third and eighth positions report a fault, so cylinders 3 and 8 look bad to the test.
  chiedi("fault cyltest=0,0,1,0,0,0,0,1 always");
  // The LPG reducer's row (80 to 160) holds the simulated ECU's test pressure.
  chiedi("set 15:47=6");
  leggi({15});
  const std::vector<int32_t> prima = blocco15();
  const int32_t cilindri = ModBlck::ValoreBlocco(3, 1);
  // With 3 to 7 cylinders, cylinder 3 is enabled and cylinder 8 is not, which the verdict of
  // procedure 6 relies on.
  ASSERT_GE(cilindri, 3);
  ASSERT_LT(cilindri, 8);
  for (int procedura : {3, 4, 6}) {
    SCOPED_TRACE(procedura);
    // Planted anew in each round, so the check on 4:2 at the end can tell a cleared fault memory
    // from an untouched one.
    chiedi("ecu-fault 3 1 2");
    pagina->cmd_diagexec_Click(procedura - 1);
    auto* w = wizard();
    ASSERT_NE(w, nullptr);
    tick();
    if (procedura == 4) {
      EXPECT_EQ(numero("get 15:32"), 1) << "the test setting is in the ECU";
    }
    if (procedura == 6) {
      // Cylinder n has its setting at 14 + n: 17 is cylinder 3, switched on for the test, and 22
      // is cylinder 8, left at 0.
      EXPECT_EQ(numero("get 15:17"), 1);
      EXPECT_EQ(numero("get 15:22"), 0);
    }
    ASSERT_TRUE(finoAlVerdetto(w)) << w->Tag().toStdString();
    if (procedura == 3) {
      EXPECT_EQ(w->Tag(), T(55)) << "the busy answers were asked again";
    }
    if (procedura == 4) {
      EXPECT_EQ(w->Tag(), T(63)) << "1200 mbar held, in the system's band";
    }
    if (procedura == 6) {
      // The line for a faulty cylinder n is T(73 + n), so cylinder 3 gives T(76) and no line for
      // cylinder 8 may follow.
      EXPECT_EQ(w->Tag(), T(73) + "\n" + T(76)) << "cylinder 8 is not tested";
    }
    premi(w->CmdEx());
    tick(3);
    EXPECT_EQ(wizard(), nullptr);
    // Only procedure 6 met a fault, hence 1; the other two end at 0.
    EXPECT_EQ(ModMain::StatoDiagnosi[static_cast<size_t>(procedura - 1)], procedura == 6 ? 1 : 0);
    EXPECT_EQ(blocco15(), prima);
    // Procedures 4 and 6 leave faults of their own: the page clears the
    // fault memory after them, and only after them.
    for (int i = 0; i < 5; ++i) {
      pagina->AggiornaRealTime();
      tick();
    }
    EXPECT_EQ(numero("get 4:2"), procedura == 3 ? 1 : 0);
    EXPECT_EQ(ModMain::DiagnosiConclusa, 0);
  }
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(scatole.empty()) << scatole.front();
}

TEST_F(DiagnosiEcuTest, ARefusedRestoreKeepsTheWizardOpenUntilExitGetsItThrough) {
  const std::vector<int32_t> prima = blocco15();
  auto* w = inImpostazioniDiTest(6);
  ASSERT_EQ(numero("get 15:17"), 1);
  // Refusals start only now, after the test settings got in, so that the restore is the write that
  // fails.
  chiedi("fault status=0xFE cmd=0x6F always");
  premi(w->CmdEx());
  tick(3);
  ASSERT_EQ(wizard(), w) << "the ECU still holds the test settings";
  EXPECT_TRUE(w->Istruzione().endsWith(T(17)));
  EXPECT_NE(blocco15(), prima);
  EXPECT_EQ(ModMain::StatoDiagnosi[5], 3);
  EXPECT_FALSE(scatole.empty()) << "the executor's box for the refused write";
  chiedi("fault clear");
  // The refused write may have asked for a new connection; it is made here by hand and the request
  // cleared before Exit is tried again.
  if (ModMain::RichiestaConnessione != 0) {
    ASSERT_EQ(rig::Connetti(1), 0);
    ModMain::RichiestaConnessione = 0;
  }
  premi(w->CmdEx());
  tick(3);
  EXPECT_EQ(wizard(), nullptr);
  EXPECT_EQ(blocco15(), prima);
  EXPECT_EQ(ModMain::StatoDiagnosi[5], 2);
}

TEST_F(DiagnosiEcuTest, InjectorTestAndIdleCellLandInTheEcu) {
  // On gas, injector 1 from the state it has to the other one, and back.
  chiedi("set 2:0=3");
  chiedi("set 2:1=3 hold");
  leggi({2, 3});
  // Two rounds take the injector from 0 to 3 and back, or from 3 to 0 and back, so both directions
  // are tested whatever the starting state.
  for (int giro = 0; giro < 2; ++giro) {
    const int32_t stato = numero("get 3:16");
    ASSERT_TRUE(stato == 0 || stato == 3) << stato;
    ASSERT_EQ(ModBlck::ValoreBlocco(3, 16), stato);
    pagina->cmd_diagexec_Click(6);
    pagina->AggiornaIniettorame();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 13);
    esegui();
    EXPECT_EQ(numero("get 3:16"), stato == 0 ? 3 : 0);
    pagina->AggiornaIniettorame();
    EXPECT_EQ(pagina->get<gui::PictureBox>("PicEsito", 6)->toolTip(),
              pagina->get<gui::PictureBox>("PicRef", stato == 0 ? 6 : 5)->toolTip());
  }

  chiedi("fault clear");
  chiedi("set 2:0=0");
  for (int i = 0; i < 200 && numero("get 2:1") != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Both cells start from a known value, to be replaced by the wizard's.
  chiedi("cb 11=9");
  chiedi("cb 5=9");
  leggi({1, 2});
  leggiMappa();
  // The current row and column count from 0 and the ECU's cell from 1: row 2 must arrive as 3.
  const int32_t R = maps::ModRetta::RigaCorrente() + 1, C = ModMain::ColonnaObdCorrente() + 1;
  ASSERT_TRUE(diagnosis::CellaMinimoValida(R, C)) << R << " " << C;
  auto* w = dynamic_cast<diagnosis::FrmWizard*>(mdi->Finestra("FrmWizard"));
  w->ImpostaStep(150);
  w->show();
  // tick() refreshes the wizard only while this is -1, and here no page button has started it.
  ModMain::WizardAttivo = -1;
  premi(w->CmdSi());
  tick(102);
  ASSERT_EQ(w->Step, 152);
  premi(w->CmdSi());
  tick(2);
  EXPECT_EQ(wizard(), nullptr);
  EXPECT_EQ(numero("cb 11"), R);
  EXPECT_EQ(numero("cb 5"), C);
}

TEST_F(DiagnosiEcuTest, PicturesOfThePageAndOfTheWizard) {
  const QString dove = kvrtest::CartellaFoto();
  for (int l : {0, 1}) {
    dizionarioReale().current = l;
    ModMain::Dizionario.SetIdLingua(static_cast<int16_t>(l));
    ModMain::SeparatoreDecimale = l == 0 ? "." : ",";
    shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
    const QString sigla = l == 0 ? "en" : "it";
    // A mix of outcomes, so the picture shows states 0, 1 and 2 together.
    ModMain::StatoDiagnosi = {0, 1, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    mdi->SelezioneScheda(22);
    ModMain::OperazioneRichiesta = 0;
    leggi({1, 2, 3});
    pagina->AggiornaRealTime();
    pagina->AggiornaIniettorame();
    pagina->ImpostaSuggerimento(T(30));
    ModMain::OperazioneRichiesta = 0;
    mdi->show();
    QApplication::processEvents();
    EXPECT_TRUE(mdi->grab().save(dove + "/diagnosis-page-" + sigla + ".png"));

    pagina->cmd_diagexec_Click(4);
    auto* w = wizard();
    ASSERT_NE(w, nullptr);
    premi(w->CmdSi());
    // Forty refreshes stop inside the sampling at step 51; the seventy that follow carry it past
    // the end to the verdict at step 52.
    tick(40);
    QApplication::processEvents();
    EXPECT_EQ(w->Step, 51);
    EXPECT_TRUE(w->grab().save(dove + "/diagnosis-wizard-sampling-" + sigla + ".png"));
    tick(70);
    QApplication::processEvents();
    EXPECT_EQ(w->Step, 52);
    EXPECT_TRUE(w->grab().save(dove + "/diagnosis-wizard-verdict-" + sigla + ".png"));
    premi(w->CmdEx());
    tick(2);
  }
  dizionarioReale().current = 0;
  ModMain::SeparatoreDecimale = ".";
}

TEST_F(DiagnosiEcuTest, ASilentEcuDuringATestStillGetsItsSettingsBackOnceTheLinkIsBack) {
  const std::vector<int32_t> prima = blocco15();
  auto* w = inImpostazioniDiTest(4);
  ASSERT_EQ(numero("get 15:32"), 1);
  chiedi("fault silent cmd=0x5C always");
  premi(w->CmdSi());
  tick();
  EXPECT_EQ(w->Step, 41);
  EXPECT_FALSE(scatole.empty()) << "the failed test is told";
  EXPECT_TRUE(ModMain::RispostaTestDiagnosi.empty());
  // Exit while the link is down: the restore waits for it.
  premi(w->CmdEx());
  // The refresh is called directly because tick() would also run the executor. The restore, code
  // 54, thus stays queued until the link is back.
  w->TMR_Wizard_Proc();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  EXPECT_EQ(wizard(), w);
  chiedi("fault clear");
  ASSERT_EQ(rig::Connetti(1), 0);
  ModMain::RichiestaConnessione = 0;
  tick(3);
  EXPECT_EQ(wizard(), nullptr);
  EXPECT_EQ(blocco15(), prima);
  EXPECT_EQ(ModMain::StatoDiagnosi[3], 2);
}

TEST_F(DiagnosiEcuTest, QuittingDuringACylinderTestPutsTheCylindersBackFirst) {
  const std::vector<int32_t> prima = blocco15();
  auto* w = inImpostazioniDiTest(6);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(blocco15(), prima);
  // No tick follows, so the restore has to reach the ECU within this call.
  mdi->ScaricaDaCodice();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(wizard(), nullptr) << "the program's end closes it";
  EXPECT_EQ(blocco15(), prima);
  EXPECT_TRUE(scatole.empty());
}

}  // namespace
