// Page 11 against the real bridge and the simulated ECU: a fault the ECU
// reports appears in the grid and goes with the clear (refused while the key
// is off); a flag click ends in block 15; the hour resets, the service
// restart and the interval end in block 2 and on the page; a refused block-2
// write leaves the ECU and the list on the interval the ECU holds. Saves the
// page with faults in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "diagnosis/FrmError.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "mainwindow/MDIFrm.h"
#include "obd/DizionarioReale.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "support/TestStage.h"

namespace {

namespace E = diagnosis::ModErrori;

// Joins the simulated ECU, the real bridge and the main window with page 11. Tests change the ECU
// through chiedi(), bring blocks into the image with leggi(), and let the page's queued requests
// run with servi().
class FaultsEcuTest : public ::testing::Test, protected kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return msgbox::defaultAnswer(r.buttons);
    });
    dizionarioReale().current = 0;
    CaricaDefinizioniEConfigurazione();
    ModMain::OperazioneRichiesta = 0;

    avviaEcuEBridge(cartella, ecu);
    // A fatal assertion inside the helper leaves only the helper, so SetUp has to stop here
    // itself.
    if (HasFatalFailure()) return;

    mdi = kvrtest::ApriFinestraCollegata({diagnosis::RegistraFrmError}, OpzioniDizionarioReale());
    // The blocks are read before the page is shown, so its first display already has ECU values to
    // work from.
    leggi({0, 1, 2, 3, 4, 15});
    p = kvrtest::MostraPagina<diagnosis::FrmError>(*mdi, 11, "FrmError");
    ASSERT_NE(p, nullptr);
    // The page takes its time from adesso, which moves only in servi(), so its periodic reads do
    // not depend on the speed of the machine.
    p->Orologio = [this] { return adesso; };
  }
  void TearDown() override {
    kvrtest::ChiudiFinestraCollegata(mdi);
    dizionarioReale().current = 0;
  }
  // The main window's 100 ms refresh with page 11 shown, and the executor's
  // tick for what the page queued, until `codice` has run (a periodic read
  // may come first); false when the page did not queue it within 4 s.
  bool servi(int32_t codice) {
    // 40 rounds of 100000 microseconds make the 4 s, in simulated time. True means that the code
    // was executed, not that the ECU accepted it: the refused write below also returns true.
    for (int i = 0; i < 40; ++i) {
      adesso += 100000;
      // The refresh runs only when nothing is queued, so a request left by a click is executed
      // first.
      if (ModMain::OperazioneRichiesta == 0) mdi->Timer2_Timer();
      // Copied before the tick, since the executor may change the global while it runs the
      // request.
      const int32_t q = ModMain::OperazioneRichiesta;
      if (q == 0) continue;
      ModMain::StatoConnessione = 2;
      mdi->Timer1_Timer();
      if (q == codice) return true;
    }
    return false;
  }
  gui::FlexGrid& g() const { return *p->GrdErr(); }
  QString testo(const char* n) const { return p->get<gui::TextBox>(n)->Text(); }
  void cliccaCella(int riga, int colonna) {
    // Scrolls the row into view, as a cell outside it has no rectangle to click. Row 21 puts row
    // 19 on top; row 2 would give 0 and is held at 1.
    g().setTopRow(std::max(1, riga - 2));
    const QRect r = g().cellRect(riga, colonna);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(g().viewport(), Qt::LeftButton, {}, r.center());
  }

  double adesso = 1e9;
  rig::Cartella cartella;
  rig::Ecusim ecu;
  std::vector<std::string> scatole;
  std::unique_ptr<kvrtest::MDIFrmSenzaCollegamento> mdi;
  diagnosis::FrmError* p = nullptr;
};

TEST_F(FaultsEcuTest, AFaultFromTheEcuAppearsAndGoesWithTheClear) {
  // A first read shows the row clean, so the texts checked later can only come from the faults set
  // next.
  ASSERT_TRUE(servi(22));
  EXPECT_EQ(g().TextMatrix(3, 2), "OK");
  // The two numbers after the row fill columns 2 and 3: 1 reads as a short circuit and 2 as an
  // open one. In row 21 the number names the injector instead, so 4 gives "Inj 4".
  chiedi("ecu-fault 3 1 2");
  chiedi("ecu-fault 21 4 4");
  ASSERT_TRUE(servi(22));
  EXPECT_EQ(g().TextMatrix(3, 2), "Short circuit");
  EXPECT_EQ(g().TextMatrix(3, 3), "Open circuit");
  EXPECT_EQ(g().TextMatrix(21, 2), " Inj 4 open circuit");

  // Key off: the clear is refused with its message and the fault stays.
  chiedi("key off");
  // Block 1 is read again after each key change, so that the click is judged on the new key state.
  leggi({1});
  p->get<gui::KqButton>("CmdErrInjCanc")->click();
  // Runs all 40 rounds without code 4 being queued; periodic reads may still be executed
  // meanwhile.
  EXPECT_FALSE(servi(4));
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], "Turn the ignition key on to clear the errors.");
  EXPECT_EQ(numero("get 4:2"), 1);

  chiedi("key on");
  leggi({1});
  p->get<gui::KqButton>("CmdErrInjCanc")->click();
  ASSERT_TRUE(servi(4));
  EXPECT_EQ(numero("get 4:2"), 0);
  EXPECT_EQ(numero("get 4:34"), 0);
  EXPECT_EQ(g().TextMatrix(3, 2), "OK");
  EXPECT_EQ(g().TextMatrix(3, 3), "OK");
  EXPECT_EQ(g().TextMatrix(21, 2), "OK");
  // Still the one box from the refusal: the accepted clear adds no message.
  EXPECT_EQ(scatole.size(), 1u);
}

TEST_F(FaultsEcuTest, AFlagClickLandsInBlockFifteen) {
  // One flag starts at 0 and the other at 3, so the two clicks cover switching on and switching
  // off.
  chiedi("set 15:16=0");
  chiedi("set 15:19=3");
  leggi({15});
  p->AggiornaAbilitazioni();
  cliccaCella(2, 7);
  ASSERT_TRUE(servi(54));
  EXPECT_EQ(numero("get 15:16"), 3);
  cliccaCella(5, 8);
  ASSERT_TRUE(servi(54));
  EXPECT_EQ(numero("get 15:19"), 0);
  // The image must agree with the ECU as well, since the page draws from it.
  EXPECT_EQ(ModBlck::ValoreBlocco(15, 19), 0);
  // The pictures follow what the ECU took.
  g().setRow(2);
  // CellPicture reads the current cell, so row and column are set first. The second check moves
  // only the row and stays in column 7, although that flag was clicked in column 8.
  g().setCol(7);
  EXPECT_EQ(g().CellPicture().toImage(), diagnosis::FrmError::Immagini().get("PctBackOn").toImage());
  g().setRow(5);
  EXPECT_EQ(g().CellPicture().toImage(), diagnosis::FrmError::Immagini().get("PctBackOff").toImage());
}

// Hours and minutes are separate values, and the digits after the point are minutes: 12 and 5 show
// as 12.05. For the service, 500 h less 100 h 5 min leaves 399 h 55 min, shown as 399.55.
TEST_F(FaultsEcuTest, ResetsAndTheServiceIntervalLandInBlockTwo) {
  for (const char* c : {"set 2:3=12", "set 2:10=5", "set 2:4=7", "set 2:11=3", "set 2:9=500", "set 2:7=100"})
    chiedi(c);
  leggi({2});
  p->AggiornaVisualizzazioni(true);
  EXPECT_EQ(testo("TxtTGas"), " 12.05");
  EXPECT_EQ(testo("TxtTPetrol"), " 7.03");
  EXPECT_EQ(testo("TxtToService"), " 399.55");
  auto* c = p->get<gui::ComboBox>("CmbService");
  ASSERT_EQ(c->List(c->ListIndex()), "500");

  p->get<gui::KqButton>("CmdTGas")->click();
  ASSERT_TRUE(servi(27));
  EXPECT_EQ(numero("get 2:3"), 0);
  // The gas reset must not touch the petrol hours.
  EXPECT_EQ(numero("get 2:4"), 7);
  EXPECT_EQ(testo("TxtTGas"), " 0.00");
  p->get<gui::KqButton>("CmdTPetrol")->click();
  ASSERT_TRUE(servi(27));
  EXPECT_EQ(numero("get 2:4"), 0);
  EXPECT_EQ(numero("get 2:11"), 0);
  EXPECT_EQ(testo("TxtTPetrol"), " 0.00");

  // Choosing another interval also restarts the count, so value 7 goes to 0 and the full 1000
  // hours remain.
  c->setListIndex(5);
  ASSERT_EQ(c->List(5), "1000");
  ASSERT_TRUE(servi(27));
  EXPECT_EQ(numero("get 2:9"), 1000);
  EXPECT_EQ(numero("get 2:7"), 0);
  EXPECT_EQ(c->ListIndex(), 5);
  EXPECT_EQ(testo("TxtToService"), " 1000.00");

  // Gives the restart button something to clear; the interval itself must stay at 1000.
  chiedi("set 2:7=40");
  leggi({2});
  p->get<gui::KqButton>("CmdToService")->click();
  ASSERT_TRUE(servi(27));
  EXPECT_EQ(numero("get 2:9"), 1000);
  EXPECT_EQ(numero("get 2:7"), 0);
  // The first entry means no interval: the ECU holds 0 and the page shows dashes instead of hours.
  c->setListIndex(0);
  ASSERT_TRUE(servi(27));
  EXPECT_EQ(numero("get 2:9"), 0);
  EXPECT_EQ(testo("TxtToService"), " - - ");
  EXPECT_TRUE(scatole.empty());
}

TEST_F(FaultsEcuTest, ARefusedBlockTwoWriteLeavesTheEcuInterval) {
  chiedi("set 2:9=500");
  leggi({2});
  p->AggiornaVisualizzazioni(true);
  auto* c = p->get<gui::ComboBox>("CmbService");
  ASSERT_EQ(c->List(c->ListIndex()), "500");
  // 0x10 is the write command of block 2, so reads still work and the page can fall back to the
  // interval the ECU holds.
  chiedi("fault status=0xFE cmd=0x10 always");
  c->setListIndex(5);
  ASSERT_TRUE(servi(27));
  chiedi("fault clear");
  EXPECT_FALSE(scatole.empty());
  EXPECT_EQ(numero("get 2:9"), 500);
  // The list had been moved to entry 5, so finding 500 here shows that the page put the selection
  // back.
  EXPECT_EQ(c->List(c->ListIndex()), "500");
}

TEST_F(FaultsEcuTest, PageWithFaultsInBothLanguages) {
  for (const char* k : {"ecu-fault 13 1 2", "ecu-fault 16 0 2", "ecu-fault 19 2 2", "ecu-fault 21 3 3",
                        "set 15:27=1", "set 15:30=3", "set 15:33=3", "set 2:3=1234", "set 2:10=17", "set 2:4=87", "set 2:11=42",
                        "set 2:9=500", "set 2:7=312"})
    chiedi(k);
  leggi({2, 15});
  const QString dove = kvrtest::CartellaFoto();
  for (int lingua : {0, 1}) {
    // The language is switched before the registered steps run, because they take their texts from
    // the current dictionary.
    dizionarioReale().current = lingua;
    shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
    mdi->SelezioneScheda(11);
    // Drops whatever the page change queued, so that servi() starts from a refresh of its own.
    ModMain::OperazioneRichiesta = 0;
    ASSERT_TRUE(servi(22));
    EXPECT_EQ(g().TextMatrix(21, 2), lingua == 0 ? " Inj 3 open circuit" : " Inj 3 circuito aperto");
    g().setTopRow(12);  // down to the injector's row
    mdi->show();
    // Lets the pending layout and paint events finish before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(mdi->grab().save(dove + (lingua == 0 ? "/fault-page-en.png" : "/fault-page-it.png")));
  }
}

}  // namespace
