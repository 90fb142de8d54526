// The auto-tuning page in the real main window, offscreen: its idle state,
// the start button's guards and what it presets, the flags of the other
// buttons, the two time bars, the lamp's rhythm, the gauges, the texts in
// both languages, Esc, and a close of the window mid-run as a Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>

#include "AutoTuningSupport.h"
#include "autotuning/FrmAutoTuning.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ProgressBar.h"
#include "gui/Shape.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "shell/SlideIndicatore.h"
#include "shell/Tachyonizer.h"

using autotuning::FrmAutoTuning;

namespace {

// A time is divided by 100 and rounded to give the bar's value. 3050 gives 30.5 and rounds to 30,
// 3150 gives 31.5 and rounds to 32, and with the limit on 12345 is cut to 100 and -200 to 0. With
// the limit off, 12345 lies above the maximum and asks the caller to hold the bar, so its value is
// not compared.
TEST(FrmAutoTuningRules, TimeBarsClampThePetrolBarAndHoldTheGasBar) {
  struct Caso {
    int32_t tempo;
    bool limita;
    double valore;
    bool tieni;
  };
  for (const Caso& c : {Caso{12345, true, 100, false}, Caso{12345, false, 123, true}, Caso{3050, true, 30, false},
                        Caso{3150, false, 32, false}, Caso{-200, true, 0, false}, Caso{0, false, 0, false}}) {
    const autotuning::ValoreBarra v = autotuning::ValoreBarraTempo(c.tempo, 0, 100, c.limita);
    EXPECT_EQ(v.tieni, c.tieni) << c.tempo;
    if (!v.tieni) {
      EXPECT_EQ(v.valore, c.valore) << c.tempo << " (halves to even)";
    }
  }
  // The separator is a global that other tests' texts depend on, so it is saved here and put back
  // at the end.
  const std::string sep = ModMain::SeparatoreDecimale;
  ModMain::SeparatoreDecimale = ",";
  EXPECT_EQ(autotuning::TestoTempo("Petrol (ms)", 12345), "Petrol (ms) 12,345");
  // Trailing zeros go, and the separator with them: 3000 thousandths read "3", and 2500 read
  // "2.5".
  EXPECT_EQ(autotuning::TestoTempo("Gas (ms)", 3000), "Gas (ms) 3");
  ModMain::SeparatoreDecimale = ".";
  EXPECT_EQ(autotuning::TestoTempo("Gas (ms)", 2500), "Gas (ms) 2.5");
  ModMain::SeparatoreDecimale = sep;
}

// Each test gets a new window with the page already open, connected, and with an ECU image that
// passes the start button's guards. A test then spoils just the cell or global it is about.
class FrmAutoTuningTest : public ::testing::Test, public autotuningtest::FinestraTaraturaTest {
 protected:
  void SetUp() override {
    Prepara();
    // Installed before the page is shown, so waits and the lamp's timing use the fake clock and no
    // test really sleeps for them.
    ModTaratura::ImpostaSeam(&orologio);
    ModMain::RiempiComboCommutazione(nullptr, nullptr);
    // The second catalogue entry is chosen so that the list index the page must find is 1, which a
    // selection left at the first entry would not match.
    Valore(3, 4, ModMain::IdTipiIniettore.size() > 1 ? ModMain::IdTipiIniettore[1] : 0);
    // Four cylinders fired in their own order: the sequence is not anticipated.
    Valore(3, 1, 4);
    // Cells 6 to 9 of block 15 receive 0, 1, 2, 3; the tests of a refused start swap the first
    // two.
    for (int k = 0; k < 4; ++k) Valore(15, 6 + k, k);
    Valore(15, 77, 0);
    // Connected, the window's own search not raised.
    ModMain::StatoConnessione = 2;
    ModMain::RichiestaConnessione = 0;
    // The page is shown last because it reads the image and the link state when it is switched to.
    // A null page fails SetUp, and the test body is then skipped.
    p = kvrtest::MostraPagina<FrmAutoTuning>(*mdi, 5, "FrmAutoTuning");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { Chiudi(); }
  // Counts entries from the page's own offset in the dictionary and reads the current language, so
  // expectations built on it follow a change of language.
  QString voce(int n) const {
    return QString::fromStdString(ModMain::Dizionario.VoceDizionario(ModMain::Dizionario.IdLingua(), p->OffsetLinguaTune + n));
  }

  autotuningtest::OrologioFinto orologio;
  FrmAutoTuning* p = nullptr;
};

TEST_F(FrmAutoTuningTest, IdleStateOnEverySwitchToThePage) {
  EXPECT_TRUE(p->isVisible());
  EXPECT_TRUE(p->CmdCalStart->isEnabled());
  EXPECT_EQ(p->CmdCalStart->BackColor(), 16438727u);
  EXPECT_FALSE(p->CmdCalOk->isEnabled());
  EXPECT_FALSE(p->CmdCalCancel->isEnabled());
  EXPECT_EQ(p->CmdCalCancel->BackColor(), 14540253u);
  EXPECT_FALSE(p->CmbTipoInj->isEnabled());
  ASSERT_GT(ModMain::IdTipiIniettore.size(), 1u) << "the catalogue fills the injector list";
  EXPECT_EQ(p->CmbTipoInj->ListIndex(), 1) << "the ECU's injector type";
  EXPECT_FALSE(p->SLD_Ugelli->isVisible());
  EXPECT_FALSE(p->FrmStatoTara->isVisible());
  EXPECT_EQ(p->LblCalMsg->Caption(), voce(4) + " <" + p->CmdCalStart->Caption() + ">");
  EXPECT_EQ(p->CmdCalStart->Caption(), "Start");
  EXPECT_EQ(p->LblCalStep->Caption(), p->entry(44)) << "absolute entry 44";
  EXPECT_EQ(p->PRG_Avanzamento->Value(), 0);
  EXPECT_EQ(p->PRG_Avanzamento->Max(), 6);
  EXPECT_FALSE(p->cmd_retta->isVisible());

  // An injector type the catalogue does not know leaves the selection.
  Valore(3, 4, 9999);
  // Leaving for another tab and coming back makes the page read the image again; without the
  // switch the unknown type would not be tried.
  mdi->SelezioneScheda(16);
  mdi->SelezioneScheda(5);
  EXPECT_EQ(p->CmbTipoInj->ListIndex(), 1);
}

TEST_F(FrmAutoTuningTest, StartIsIgnoredOfflineAndPresetsTheRunOtherwise) {
  // State 4 is the offline case: the handler must return before it touches the request or the
  // buttons.
  ModMain::StatoConnessione = 4;
  p->CmdCalStart_Click();
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 0);
  EXPECT_TRUE(p->CmdCalStart->isEnabled());

  ModMain::StatoConnessione = 2;
  // Both cells at zero mean that gas is not requested, which keeps the block-15 edit and its wait
  // out of this test.
  Valore(2, 0, 0);
  Valore(2, 1, 0);
  // Leftovers of an earlier run are planted here. A cancel flag still at -1 would stop the new run
  // at its first poll, so the start has to clear it and not merely leave it alone.
  ModTaratura::AnnullaTaratura = -1;
  ModTaratura::PassoCorrente = 4;
  ModTaratura::TBenzMin = 2500;
  ModTaratura::FattoreScalaCorrezione = 100;
  p->CmdCalStart_Click();
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 1);
  EXPECT_EQ(ModTaratura::AnnullaTaratura, 0);
  EXPECT_EQ(ModTaratura::PassoCorrente, 0);
  EXPECT_EQ(ModTaratura::TBenzMin, 0);
  EXPECT_EQ(ModTaratura::RpmMinimi, 200);
  EXPECT_EQ(ModTaratura::FattoreScalaCorrezione, 110);
  EXPECT_EQ(ModTaratura::TempTaratura, 50);
  EXPECT_TRUE(orologio.attese.empty()) << "no block-15 edit: no wait";
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(p->CmdCalStart->isEnabled());
  EXPECT_TRUE(p->CmdCalCancel->isEnabled());
  EXPECT_EQ(p->CmdCalCancel->BackColor(), 16438727u);
  EXPECT_TRUE(p->SLD_Ugelli->isVisible());
  EXPECT_EQ(p->SLD_Ugelli->SL_STRVal(), "---");
  EXPECT_FALSE(p->ShpLampa->isVisible());
  // A form is checked only when the window has it: this fixture leaves tuttoIlProgramma false, so
  // the shell's forms are not registered by Prepara.
  for (const char* nome : {"FRM_KVRMenuTopEx", "FRM_KVRMenuTop2", "FrmCommutatore"})
    if (mainwindow::PaginaMDI* f = mdi->Form(nome)) {
      EXPECT_FALSE(f->isEnabled()) << nome;
    }
}

TEST_F(FrmAutoTuningTest, AnAnticipatedSequenceStopsTheStartWithItsMessage) {
  ModMain::StatoConnessione = 2;
  mdi->SelezioneScheda(17);  // the changeover page creates the sequence pop-up
  // The order becomes 1, 0, 2, 3 instead of 0, 1, 2, 3, which is enough for the start to refuse.
  // The message box is recorded in `scatole` instead of waiting for a user.
  Valore(15, 6, 1);
  Valore(15, 7, 0);
  p->CmdCalStart_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(QString::fromStdString(scatole[0].text), voce(47));
  EXPECT_EQ(scatole[0].icon, msgbox::Icon::Critical);
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 0);
  EXPECT_TRUE(p->CmdCalStart->isEnabled());
}

// The start refused for a sequence set ahead sends the user to the
// sequence pop-up. Its acquisition, pressed while the engine runs at
// 1600 rpm on gas, must not tell the user to start the engine: it runs,
// and what it needs is petrol.
TEST_F(FrmAutoTuningTest, TheSequenceToSetBackAsksForPetrolWhileTheEngineRunsOnGas) {
  ModMain::StatoConnessione = 2;
  mdi->SelezioneScheda(17);
  Valore(15, 6, 1);
  Valore(15, 7, 0);
  QTest::mouseClick(p->CmdCalStart, Qt::LeftButton, {}, p->CmdCalStart->rect().center());
  ASSERT_EQ(scatole.size(), 1u);
  ASSERT_EQ(QString::fromStdString(scatole[0].text), voce(47));
  // Four injectors set up; the engine at 1600 rpm on gas.
  Valore(3, 1, 4);
  // Fills cells 16 down to 13 of block 3, one for each of the four cylinders.
  for (int k = 0; k < 4; ++k) Valore(3, 16 - k, 1);
  Valore(1, 37, 1);
  Valore(1, 32, 1600);
  // Cell 0 holds the fuel requested and cell 1 the fuel in use; 3 in both means the engine really
  // runs on gas, unlike the 3 and 0 of a changeover still waiting.
  Valore(2, 0, 3);
  Valore(2, 1, 3);
  mdi->SelezioneScheda(15);
  mainwindow::PaginaMDI* sequenza = mdi->Form("FrmSeqInj");
  ASSERT_NE(sequenza, nullptr);
  auto* acquisisci = sequenza->get<gui::KqButton>("CmdAcquire");
  ASSERT_NE(acquisisci, nullptr);
  QTest::mouseClick(acquisisci, Qt::LeftButton, {}, acquisisci->rect().center());
  ASSERT_EQ(scatole.size(), 2u);
  const gui::TextSource& d = mdi->Dizionario();
  // The expected text is found through the pop-up's own marker, because `voce` counts from the
  // auto-tuning page's offset.
  const QString atteso = gui::dictText(d, d.IdLingua(), gui::findMarker(d, "[FrmSeqInj]", 0) + 4);
  EXPECT_EQ(scatole[1].text, atteso.toStdString());
  // Comparing with the dictionary alone would still pass if the entry itself said the wrong thing,
  // so the English wording is checked too.
  EXPECT_TRUE(atteso.contains("petrol") && atteso.contains("change over")) << atteso.toStdString();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << "nothing acquired";
}

TEST_F(FrmAutoTuningTest, GasRequestedStillOnPetrolQueuesTheBlock15EditAndWaitsHalfASecond) {
  ModMain::StatoConnessione = 2;
  Valore(2, 0, 3);
  Valore(2, 1, 0);
  p->CmdCalStart_Click();
  // The start queues one masked edit, value 16 under mask 16 at index 5, and then raises operation
  // 54 to have it carried out. The half second is recorded by the fake clock as 500000
  // microseconds.
  ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, 16);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 5);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Maschera, 16);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 54);
  ASSERT_EQ(orologio.attese.size(), 1u);
  EXPECT_EQ(orologio.attese[0], 500000);
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 1);

  // Another operation pending: the request is refused, the start goes on.
  FinestraTaraturaTest::Chiudi();
  // A second start needs a fresh window within the same test. `orologio` is the same object and
  // keeps its recorded waits, so this half checks only the two requests.
  SetUp();
  ModMain::StatoConnessione = 2;
  Valore(2, 0, 3);
  Valore(2, 1, 0);
  // 41 stands for an operation already under way; the start must not overwrite it with 54.
  ModMain::OperazioneRichiesta = 41;
  p->CmdCalStart_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 41);
  EXPECT_EQ(ModMain::RichiestaAutoTuning, 1);
}

TEST_F(FrmAutoTuningTest, ButtonsOnlySetTheFlagsTheStepsPoll) {
  // No run is active here, so the handlers are seen to do nothing but write their flag; acting on
  // it is left to the steps that poll it.
  p->CmdCalOk_Click();
  EXPECT_EQ(ModTaratura::ConfermaTaratura, -1);
  p->CmdCalCancel_Click();
  EXPECT_EQ(ModTaratura::AnnullaTaratura, -1);
  p->cmd_mappa_Click();
  EXPECT_EQ(ModTaratura::TipoRisultatoTaratura, 1);
  p->cmd_Easy_Click();
  EXPECT_EQ(ModTaratura::TipoRisultatoTaratura, 2);
  p->cmd_retta_Click();
  EXPECT_EQ(ModTaratura::TipoRisultatoTaratura, 0);
  // A click on the drawn button reaches the same handler.
  p->MostraTipiRisultato(true, true);
  EXPECT_TRUE(p->cmd_Easy->isVisible());
  EXPECT_FALSE(p->cmd_Easy->Picture().isNull()) << "pictures drawn at run time";
  // The flag was left at 0 by cmd_retta_Click, so finding 2 proves that the click itself reached
  // the handler.
  p->cmd_Easy->click();
  EXPECT_EQ(ModTaratura::TipoRisultatoTaratura, 2);
  p->MostraTipiRisultato(true, false);
  EXPECT_TRUE(p->cmd_mappa->isVisible());
  EXPECT_FALSE(p->cmd_Easy->isVisible());
}

TEST_F(FrmAutoTuningTest, TheEarlierEditionHasNoResultKindButtons) {
  // The variant is a program-wide global. The checks below are EXPECT, not ASSERT, so a failure
  // still reaches the line that restores it.
  const ModMain::Variante prima = ModMain::VarianteCorrente;
  ModMain::VarianteCorrente = ModMain::Variante::EdizionePrecedente;
  p->MostraTipiRisultato(true, true);
  EXPECT_FALSE(p->cmd_retta->isVisible());
  EXPECT_FALSE(p->cmd_mappa->isVisible());
  EXPECT_FALSE(p->cmd_Easy->isVisible());
  ModMain::VarianteCorrente = prima;
}

TEST_F(FrmAutoTuningTest, TimeBarsAndTheirLabels) {
  p->VisualizzaTempiCampionamentoBenzina(12345, true);
  EXPECT_EQ(p->ShpTaraTbenz->Value(), 100);
  EXPECT_EQ(p->LblTaraTbenz->Caption(), voce(42) + " 12,345");
  EXPECT_EQ(p->ShpTaraTbenz->BarColor(), 255u);
  // The flag changes only the colour, bright 255 or dark 192; the petrol bar is clamped either
  // way.
  p->VisualizzaTempiCampionamentoBenzina(2500, false);
  EXPECT_EQ(p->ShpTaraTbenz->BarColor(), 192u);

  p->VisualizzaTempiCampionamentoGas(4000, true);
  EXPECT_EQ(p->ShpTaraTgas->Value(), 40);
  EXPECT_EQ(p->ShpTaraTgas->BarColor(), 16776960u);
  // 12345 would be 123 on a bar that ends at 100, so the bar stays at the 40 of the previous call
  // while the label still shows the new time.
  p->VisualizzaTempiCampionamentoGas(12345, false);
  EXPECT_EQ(p->ShpTaraTgas->Value(), 40) << "outside its range the gas bar keeps its value";
  EXPECT_EQ(p->LblTaraTGas->Caption(), voce(43) + " 12,345");
  EXPECT_EQ(p->ShpTaraTgas->BarColor(), 12632064u);
}

TEST_F(FrmAutoTuningTest, TheLampFlipsAtMostEveryQuarterSecondAndHidesAtOnce) {
  // The fake clock starts at 1000000, so a next flip set to 0 is already due and the first call
  // must flip the lamp.
  p->ProssimoLampeggio = 0;
  const int primo = p->StileLampa();
  p->LampeggioInTaratura(false);
  EXPECT_TRUE(p->ShpLampa->isVisible());
  EXPECT_NE(p->StileLampa(), primo);
  orologio.adesso += 200000;
  p->LampeggioInTaratura(false);
  EXPECT_NE(p->StileLampa(), primo) << "not yet 250 ms";
  // 200000 plus 60000 makes 260000 microseconds since the flip, just past the 250000 limit, so
  // this call turns the lamp back to its first style.
  orologio.adesso += 60000;
  p->LampeggioInTaratura(false);
  EXPECT_EQ(p->StileLampa(), primo);
  // Hiding does not wait for the interval: no time has passed since the last flip.
  p->LampeggioInTaratura(true);
  EXPECT_FALSE(p->ShpLampa->isVisible());
}

TEST_F(FrmAutoTuningTest, GaugesAndStartFollowTheImageAndTheLink) {
  Valore(1, 32, 2345);
  Valore(1, 42, 87);
  Valore(1, 33, 1235);
  // The timer's handler is called directly, so the gauges are refreshed at a known moment. Needle
  // and text are derived separately: 2345 puts the needle at 23.45 but reads "2345", and 1235 puts
  // it at 12 but reads "1,24".
  mdi->Timer2_Timer();
  EXPECT_FLOAT_EQ(p->TK_RPM->TK_ValOre(), 23.45f);
  EXPECT_EQ(p->TK_RPM->TK_ValCha(), "2345");
  EXPECT_FLOAT_EQ(p->TK_TRID->TK_ValOre(), 87);
  EXPECT_FLOAT_EQ(p->TK_Press->TK_ValOre(), 12) << "1235 / 100 rounds half to even";
  EXPECT_EQ(p->TK_Press->TK_ValCha(), "1,24");
  EXPECT_TRUE(p->CmdCalStart->isEnabled());

  // The link lost (the search raised, then under way), and offline: the
  // image's last values are no reading, and Start waits for the ECU.
  for (auto [stato, ricerca] : {std::pair{2, 1}, std::pair{0, 0}, std::pair{4, 0}}) {
    // In the first pair the state is still 2, so only the raised search shows that the link is
    // gone; a check of the state alone would keep the old readings.
    ModMain::StatoConnessione = stato;
    ModMain::RichiestaConnessione = static_cast<uint8_t>(ricerca);
    mdi->Timer2_Timer();
    for (const shell::Tachyonizer* t : {p->TK_RPM, p->TK_TRID, p->TK_Press}) {
      EXPECT_EQ(t->TK_ValOre(), 0) << stato;
      EXPECT_EQ(t->TK_ValCha(), "---") << stato;
    }
    EXPECT_FALSE(p->CmdCalStart->isEnabled()) << stato;
    EXPECT_EQ(p->CmdCalStart->BackColor(), 14540253u) << stato;
  }
  // The image was not written again, so the return of 2345 shows that the loss blanked the gauges
  // and left the image as it was.
  ModMain::StatoConnessione = 2;
  ModMain::RichiestaConnessione = 0;
  mdi->Timer2_Timer();
  EXPECT_EQ(p->TK_RPM->TK_ValCha(), "2345");
  EXPECT_TRUE(p->CmdCalStart->isEnabled());
  // A run in progress keeps its own buttons.
  ModMain::StatoConnessione = 7;
  // Does by hand what a start does to the button. The timer must not enable it again in state 7,
  // or a second run could be started over the first.
  p->AbilitaStart(false);
  mdi->Timer2_Timer();
  EXPECT_FALSE(p->CmdCalStart->isEnabled());
  ModMain::StatoConnessione = 2;
}

TEST_F(FrmAutoTuningTest, TextsFollowTheLanguage) {
  EXPECT_EQ(p->CmdCalOk->Caption(), "Ok");
  EXPECT_EQ(p->CmdCalCancel->Caption(), "Cancel");
  EXPECT_EQ(p->LBL_Iniettore->Caption(), "Injector type");
  EXPECT_EQ(p->SLD_Ugelli->SL_STRTit(), voce(44));
  Lingua(1);
  EXPECT_EQ(p->CmdCalStart->Caption(), "Avvia");
  EXPECT_EQ(p->CmdCalCancel->Caption(), "Annulla");
  EXPECT_EQ(p->LblCalMsg->Caption(), voce(4) + " <Avvia>");
  EXPECT_TRUE(p->LblCalMsg->Caption().startsWith("Motore caldo"));
  // The label's text is put together when a time is drawn, so it takes a new reading after the
  // switch for the Italian word to appear.
  p->VisualizzaTempiCampionamentoBenzina(2000, true);
  EXPECT_TRUE(p->LblTaraTbenz->Caption().startsWith("Benzina"));
  EXPECT_EQ(voce(53), "Gas richiesto ma la centralina resta a benzina.");
  Lingua(0);
  EXPECT_EQ(p->CmdCalStart->Caption(), "Start");
}

TEST_F(FrmAutoTuningTest, EscapeGoesHome) {
  // The key is passed by reference and comes back as 0, which marks it as consumed.
  int tasto = 27;
  p->Form_KeyUp(tasto, 0);
  EXPECT_EQ(tasto, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(FrmAutoTuningTest, ClosingTheWindowMidRunIsACancelThenAQuit) {
  ModMain::StatoConnessione = 7;
  ModTaratura::PassoCorrente = 3;
  ModTaratura::AnnullaTaratura = 0;
  QCloseEvent chiusura;
  // sendEvent delivers the close at once, so the checks right after it see the state before any
  // deferred work of the window has run.
  QApplication::sendEvent(mdi.get(), &chiusura);
  EXPECT_EQ(ModTaratura::AnnullaTaratura, -1) << "the run sees a Cancel";
  EXPECT_EQ(ModMain::RichiestaUscita, 0) << "the roll-back still has its link";
  EXPECT_FALSE(chiusura.isAccepted());
  // This wait is real time with the event loop running, long enough to show that the held-back
  // close does not go through while the step is still 3.
  QTest::qWait(150);
  EXPECT_EQ(ModMain::RichiestaUscita, 0) << "still running";
  // The run ends: the close goes on as the quit request.
  ModMain::StatoConnessione = 2;
  ModTaratura::PassoCorrente = 0;
  // The window notices the end of the run from its event loop, so the test polls for up to five
  // seconds instead of checking once.
  EXPECT_TRUE(QTest::qWaitFor([] { return ModMain::RichiestaUscita == 1; }, 5000));
  // Outside a run a close is only the quit request.
  ModMain::RichiestaUscita = 0;
  // The request is cleared first, or the 1 left by the first close would satisfy the last check on
  // its own.
  ModMain::StatoConnessione = 2;
  ModTaratura::PassoCorrente = 0;
  ModTaratura::AnnullaTaratura = 0;
  QCloseEvent altra;
  QApplication::sendEvent(mdi.get(), &altra);
  EXPECT_EQ(ModTaratura::AnnullaTaratura, 0);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
}

TEST_F(FrmAutoTuningTest, WhatTheRunDrives) {
  ModTaratura::PaginaTaratura& pg = ModTaratura::Pagina();
  ASSERT_EQ(&pg, static_cast<ModTaratura::PaginaTaratura*>(p)) << "the page joins the run's seam";
  // The run's texts are single-byte with CR LF line ends. The label needs Unicode and plain LF, so
  // byte E8 becomes è on screen, while Messaggio must give back exactly the bytes that were set.
  pg.ImpostaMessaggio("Riga\r\n\r\nB\xE8");
  EXPECT_EQ(pg.Messaggio(), "Riga\r\n\r\nB\xE8");
  EXPECT_EQ(p->LblCalMsg->Caption(), QString::fromUtf8("Riga\n\nBè"));
  pg.MostraMessaggio(false);
  EXPECT_FALSE(pg.MessaggioVisibile());
  pg.MostraMessaggio(true);
  pg.ImpostaAvanzamento(3);
  EXPECT_EQ(p->PRG_Avanzamento->Value(), 3);
  pg.MostraStatoTara(true);
  EXPECT_TRUE(p->FrmStatoTara->isVisible());
  pg.AbilitaOk(true);
  EXPECT_TRUE(p->CmdCalOk->isEnabled());
  EXPECT_EQ(p->CmdCalOk->BackColor(), 16438727u);
  pg.MostraSceltaIniettore(false);
  EXPECT_FALSE(p->CmbTipoInj->isVisible());
  // The choice must stay readable while the list is hidden, because hiding it does not clear the
  // selection.
  EXPECT_EQ(pg.TipoIniettoreScelto(), 1);
  // The slider's text and its value are set separately: "192" is what the user reads, and -300 is
  // what ValoreUgelli gives back to the run.
  pg.ImpostaUgelli("192", -300);
  EXPECT_EQ(p->SLD_Ugelli->SL_STRVal(), "192");
  EXPECT_EQ(pg.ValoreUgelli(), -300);
  EXPECT_EQ(pg.DidascaliaOk(), "Ok");
  EXPECT_EQ(pg.DidascaliaAnnulla(), "Cancel");
}

}  // namespace
