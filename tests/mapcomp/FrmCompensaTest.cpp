// The compensation page with the real main window: its three views and
// heights, the MultiAir rule, the fill from the image, switch colours, the
// deferred slider write, the monitor scroll bars, cell marking, the plus
// key loop ending on focus loss, edits that wait for a busy queue, the
// pages given back however page 8 is hidden, and the fuel-feed dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/PictureBox.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/compensation/FrmCompensa.h"
#include "maps/compensation/FrmSelezAlim.h"
#include "support/FinestraPagine.h"
#include "support/CelleEvidenziate.h"
#include "support/TableDictionary.h"
#include "support/ValoreImmagine.h"
#include "support/TestStage.h"

// Opens the compensation page over an ECU image filled with known numbers, works its controls and
// checks what the grids, the markers and the image then hold. An edit does not write by itself: it
// leaves a code in OperazioneRichiesta and the table number in TabellaCompensazioneScelta, and a
// main window tick carries it out on the image. That request slot holds one operation at a time,
// so the tests either run it with esegui() or set it back to 0 before the next edit, and put a
// number in it to play a busy queue. The state is global, so the fixture fills it before each test
// and clears part of it afterwards.
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_line(mainwindow::OpzioniMDIFrm& o);
void RegistraPagine_maps_compensation(mainwindow::OpzioniMDIFrm& o);

namespace {

namespace fs = std::filesystem;

// Each caption is its section's letter and an entry number, so an expected "C14" or "S3" tells
// which dictionary entry a label took. The table is static because the window options keep only
// its address.
kvrtest::TableDictionary& dizionarioCompensa() {
  static kvrtest::TableDictionary d = kvrtest::TableDictionary::ConSezioni(
      30, {{"[FrmCompensaTbl]", 22, "C"}, {"[Frm_InjSet]", 11, "I"}, {"[Frm_SelAlim]", 3, "S"}});
  return d;
}

// Puts a number straight into the image, with no operation requested: it stands for what the ECU
// already holds, not for an edit by the user.
void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

class FrmCompensaTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  // The image and the configuration lines have to be in place before Apri builds the pages. Page
  // 12 is selected first, so that each test opens page 8 itself through apri().
  void SetUp() override {
    Inizia();
    ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
    ModMain::TipoHardware = 1;
    ModMain::EcuVerNewMka = -1;
    ModMain::RigheConfigSc = {"[Pressione Compensazione]", "1000|1200|1500", "[Rpm Compensazione]", "1000|2000",
                              "[Vacuum Compensazione]", "250|500"};
    // Each table is 15 pairs: the axis value of column k+1 at index 2k, its correction at 2k+1.
    // Blocks 7 and 8 get axes from -20 to 120 in steps of 10, the others from 200 to 3000 in steps
    // of 200; corrections run from -5 to 9. Column 4 is k=3, so its correction is at index 7 and
    // starts as -2. Indexes 30 and 31 lie past the pairs and stay 0 here.
    for (int b : {7, 8, 9, 13, 16}) {
      auto& v = ModBlck::BlocchiEcu[static_cast<size_t>(b)].Valori;
      v.assign(32, 0);
      for (int k = 0; k < 15; ++k) {
        v[static_cast<size_t>(2 * k)] = (b == 7 || b == 8) ? -20 + 10 * k : 200 * (k + 1);
        v[static_cast<size_t>(2 * k + 1)] = k - 5;
      }
    }
    // The acceleration table's duration, counted from 1: the scroll bar shows 4 and the list
    // selects entry 3.
    valore(13, 31, 4);
    valore(3, 48, 12);
    // This and the next line clear both bits that can bring up the MultiAir grid, so a test starts
    // with the pressure grid unless it sets one.
    valore(3, 50, 0);
    valore(15, 5, 0);
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionarioCompensa();
    Apri({RegistraPagine_maps, RegistraPagine_maps_line, RegistraPagine_maps_compensation}, o, 900);
    mdi->SelezioneScheda(12);
    p = dynamic_cast<maps::FrmCompensa*>(mdi->Form("FrmCompensa"));
    ASSERT_NE(p, nullptr);
    // Whatever opening the window may have requested is dropped, so an operation found later comes
    // from the test's own steps.
    ModMain::OperazioneRichiesta = 0;
  }
  void TearDown() override {
    Chiudi();
    ModMain::RigheConfigSc.clear();
    // The hook is static and its lambdas capture locals of the test by reference; left set, it
    // would reach into a finished test the next time the dialog opens.
    maps::FrmSelezAlim::AllApertura = {};
  }
  // The view is set before the page is selected, because the layout is made on selection. Calling
  // it again with page 8 already shown lays the page out anew, which the view tests rely on.
  // Parito is the page that closing goes back to.
  void apri(int32_t vista) {
    p->Visualizza = vista;
    p->Parito = 12;
    mdi->SelezioneScheda(8);
  }
  // The executor's offline run of the pending operation.
  void esegui() { mdi->Timer1_Timer(); }
  gui::Frame* frame(const char* n) const { return p->get<gui::Frame>(n); }
  double altezza() const { return p->ScaleHeight(); }

  maps::FrmCompensa* p = nullptr;
};

TEST_F(FrmCompensaTest, ViewsHeightsAndTheMultiAirRule) {
  apri(0);
  EXPECT_DOUBLE_EQ(altezza(), 10230);
  EXPECT_TRUE(frame("FrmGrdTemp")->Visible());
  EXPECT_DOUBLE_EQ(frame("FrmGrdTempRid")->Top(), 2220);
  EXPECT_TRUE(frame("FrmGrdPres")->Visible());
  EXPECT_FALSE(frame("FrmGrdMultiAir")->Visible());
  EXPECT_DOUBLE_EQ(frame("FrmSenseDeffo")->Top(), 7620);
  EXPECT_FALSE(p->get<gui::PictureBox>("PctSlider")->Visible());

  // Views 3 and 5 share one layout: the injector frame alone, moved up from 7620 to 420, with the
  // page shortened to 3030.
  for (int32_t vista : {3, 5}) {
    apri(vista);
    EXPECT_DOUBLE_EQ(altezza(), 3030);
    EXPECT_FALSE(frame("FrmGrdTemp")->Visible());
    EXPECT_TRUE(frame("FrmSenseDeffo")->Visible());
    EXPECT_DOUBLE_EQ(frame("FrmSenseDeffo")->Top(), 420);
    EXPECT_FALSE(p->get<gui::Label>("LblRipristina")->Visible());
    EXPECT_TRUE(p->get<gui::Slider>("SldBadBit")->Visible());
  }
  apri(2);
  EXPECT_DOUBLE_EQ(altezza(), 3030);
  EXPECT_TRUE(frame("FrmGrdSmag")->Visible());
  EXPECT_DOUBLE_EQ(frame("FrmGrdSmag")->Top(), 420);
  EXPECT_TRUE(p->get<gui::PictureBox>("PctSlider")->Visible());
  EXPECT_FALSE(frame("FrmSenseDeffo")->Visible());

  // MultiAir on an MKB ECU by the block-15 bit; never on an MKC.
  valore(15, 5, 0x40);
  // The bits are looked at when the page opens, so each change of image or hardware needs a new
  // apri(). The MultiAir grid takes the place of the pressure grid; the two are not shown
  // together.
  apri(0);
  EXPECT_TRUE(frame("FrmGrdMultiAir")->Visible());
  EXPECT_DOUBLE_EQ(frame("FrmGrdMultiAir")->Top(), 4020);
  EXPECT_FALSE(frame("FrmGrdPres")->Visible());
  EXPECT_EQ(p->get<gui::Label>("LblGrdMultiAir")->Caption(), "C14");
  ModMain::TipoHardware = 2;
  apri(0);
  EXPECT_TRUE(frame("FrmGrdPres")->Visible());
  ModMain::TipoHardware = 1;
  valore(15, 5, 0);
  // A second way to the same grid, by a bit of block 3 with the block 15 bit clear. The caption
  // then changes from C14 to C20 and the rpm list appears.
  valore(3, 50, 0x10);
  apri(0);
  EXPECT_TRUE(frame("FrmGrdMultiAir")->Visible());
  EXPECT_EQ(p->get<gui::Label>("LblGrdMultiAir")->Caption(), "C20");
  EXPECT_TRUE(p->get<gui::ComboBox>("CmbRpmSoh")->Visible());
}

TEST_F(FrmCompensaTest, FilledFromTheImageWithoutWrites) {
  // A switch value of 2 rather than 1: the check box must still read 1.
  valore(8, 30, 2);
  // Index 22 is 2*11, the axis of column 12. 1210 is none of the list's own 1000, 1200 and 1500,
  // yet the pressure list has to settle on entry 1.
  valore(9, 22, 1210);  // column 12 axis
  apri(0);
  auto* temp = p->get<gui::FlexGrid>("GrdTemp");
  EXPECT_EQ(temp->TextMatrix(0, 1), "-20");
  EXPECT_EQ(temp->TextMatrix(1, 15), "9");
  EXPECT_EQ(temp->TextMatrix(0, 0), "C15");
  // Pressures are kept in thousandths and shown with a decimal comma: 200 reads "0,2" and 1210
  // reads "1,21".
  EXPECT_EQ(p->get<gui::FlexGrid>("GrdPres")->TextMatrix(0, 1), "0,2");
  EXPECT_EQ(p->get<gui::FlexGrid>("GrdPres")->TextMatrix(0, 12), "1,21");
  EXPECT_EQ(p->get<gui::ComboBox>("CmbPressure")->ListIndex(), 1);
  EXPECT_EQ(p->Interruttore(1)->Value(), 1);
  EXPECT_EQ(p->Interruttore(2)->Value(), 0);
  EXPECT_EQ(p->get<gui::ComboBox>("CmbSmagAcc")->ListIndex(), 3);
  EXPECT_EQ(p->get<gui::ScrollBar>("HSC_Permanenza")->Value(), 4);
  // The correction bar takes the last column's correction, index 29, which the setup made 14-5=9.
  EXPECT_EQ(p->get<gui::ScrollBar>("HSC_Correzione")->Value(), 9);
  EXPECT_EQ(p->get<gui::Slider>("SldBadBit")->Value(), 12);
  // Filling sets the same controls the user edits. Were those changes taken for edits, merely
  // opening the page would write to the ECU.
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(p->TabelleInAttesa().empty());
  // Switch colours follow on the tick.
  p->VisualizzaPuntoTabella();
  EXPECT_EQ(p->Interruttore(1)->BackColor(), gui::RGB(0, 255, 0));
  EXPECT_EQ(p->Interruttore(2)->BackColor(), gui::RGB(255, 0, 0));
  EXPECT_EQ(p->Interruttore(2)->text(), "C19");
  // Live markers: index -3 over column 1, 200 just right of column 15.
  valore(1, 46, -3);
  valore(1, 45, 200);
  // For this marker just the low bits count: 0x13 gives 3 columns, not 19.
  valore(1, 44, 0x13);
  p->VisualizzaPuntoTabella();
  auto* g = p->get<gui::FlexGrid>("GrdTemp");
  EXPECT_DOUBLE_EQ(p->get<gui::PictureBox>("PctGrdTemp")->Left(), g->Left() + p->LarghezzaPrimaColonna());
  // An index of 200 is held at 15, one step past the last column's left edge, as -3 is held at 0.
  // All three markers are measured from GrdTemp, so the grids must keep the same left edge and
  // column widths.
  EXPECT_DOUBLE_EQ(p->get<gui::PictureBox>("PctGrdTempRid")->Left(),
                   g->Left() + p->LarghezzaPrimaColonna() + 15.0 * p->LarghezzaColonna());
  EXPECT_DOUBLE_EQ(p->get<gui::PictureBox>("PctGrdSmag")->Left(),
                   g->Left() + p->LarghezzaPrimaColonna() + 3.0 * p->LarghezzaColonna());
}

TEST_F(FrmCompensaTest, SwitchEditsWaitForABusyQueueAndAreNotRefilledAway) {
  apri(0);
  // Any number other than 0 makes the queue busy, so both edits have to wait in TabelleInAttesa.
  ModMain::OperazioneRichiesta = 7;
  p->Interruttore(1)->setValue(1);  // gas temperature on
  p->Interruttore(3)->setValue(1);  // pressure on
  EXPECT_EQ(p->TabelleInAttesa(), (std::set<int32_t>{1, 3}));
  // 99 is no table of this page; finding it unchanged shows that the refill chose no table to
  // write.
  ModBlck::TabellaCompensazioneScelta = 99;
  p->AggiornaTabelledaVettori();  // a refill keeps what waits
  EXPECT_EQ(p->Interruttore(1)->Value(), 1);
  EXPECT_EQ(p->Interruttore(3)->Value(), 1);
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 99);
  ModMain::OperazioneRichiesta = 0;
  // The page sends what waits by itself once the slot is free, so the event loop has to run here.
  // Tables go one at a time, lowest number first, because they share the slot and the chosen table
  // number.
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 15; }, 3000));
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 1);
  // Carrying out table 1 stores its switch in block 8 and frees the slot, which lets table 3
  // follow into block 9.
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(8, 30), 1);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::OperazioneRichiesta == 15; }, 3000));
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 3);
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(9, 30), 1);
  EXPECT_TRUE(p->TabelleInAttesa().empty());
}

TEST_F(FrmCompensaTest, SliderWrittenOnceOnAFreeTick) {
  apri(3);
  auto* sl = p->get<gui::Slider>("SldBadBit");
  // Both releases come while another operation is pending, so the slider can only note that a
  // write is due.
  ModMain::OperazioneRichiesta = 15;
  sl->setValue(20);
  p->SldBadBit_Rilascio();
  sl->setValue(25);
  p->SldBadBit_Rilascio();
  EXPECT_EQ(p->get<gui::Label>("LblBadBit_Val")->Caption(), "2,5");
  // With the queue busy the request must leave the pending 15 alone, not replace it.
  p->RichiediAggiornamentoBlocco3();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 15);
  ModMain::OperazioneRichiesta = 0;
  p->RichiediAggiornamentoBlocco3();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  // Two releases give one change carrying the last value, 25 (shown as "2,5"); the 20 is never
  // sent.
  ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Indice, 48);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Valore, 25);
  ModMain::OperazioneRichiesta = 0;
  // The write that was due has been used up, so a further free tick requests nothing.
  p->RichiediAggiornamentoBlocco3();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(FrmCompensaTest, MonitorScrollBarsFillAndWriteTheAccelerationTable) {
  apri(2);
  auto* hc = p->get<gui::ScrollBar>("HSC_Correzione");
  hc->setValue(-30);
  EXPECT_EQ(p->get<gui::TextBox>("TXT_Correzione")->Text(), "-30 %");
  auto* g = p->get<gui::FlexGrid>("GrdSmag");
  EXPECT_EQ(g->TextMatrix(1, 15), "-30");
  // The bar sets the last column and the ones between are interpolated from the first, which stays
  // -5. Column 2 is -5 + (-25)/14 = -6.79, cut towards zero to -6, not rounded to -7.
  EXPECT_EQ(g->TextMatrix(1, 2), QString::number(static_cast<int>(-5 + (-30 + 5) / 14.0)));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 15);
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 4);
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(13, 29), -30);
  hc->setValue(0);
  EXPECT_EQ(p->get<gui::TextBox>("TXT_Correzione")->Text(), "+ 0 %");
  // Carries out the pending write, so that the next bar finds the slot free.
  esegui();
  p->get<gui::ScrollBar>("HSC_Permanenza")->setValue(1);
  EXPECT_EQ(p->get<gui::ComboBox>("CmbSmagAcc")->ListIndex(), 0);
  EXPECT_EQ(p->get<gui::TextBox>("TXT_Permanenza")->Text(), "1");
  esegui();
  EXPECT_EQ(ModBlck::ValoreBlocco(13, 31), 1);
}

TEST_F(FrmCompensaTest, CellMarkingAndThePlusLoopEndingOnFocusLoss) {
  apri(0);
  auto* g = p->get<gui::FlexGrid>("GrdTemp");
  g->setFocus();
  g->setRow(1);
  g->setCol(4);
  // Setting row and column only moves the current cell; this call marks it and records it in
  // RigaSelezionata and ColonnaSelezionata.
  p->EvidenziaCella(g);
  EXPECT_EQ(p->RigaSelezionata, 1);
  EXPECT_EQ(p->ColonnaSelezionata, 4);
  EXPECT_EQ(g->CellBackColor(), gui::RGB(255, 255, 0));
  // 107 is the keypad plus. Only the press is given, with no release, so the stepping stays in
  // progress until the focus goes.
  p->Griglia_KeyDown(g, 107, 0);
  EXPECT_TRUE(p->PassoInCorso());
  EXPECT_EQ(g->TextMatrix(1, 4), "-1");  // -2 + 1 at once
  // The focus leaves the grids: the loop ends and writes once.
  QFocusEvent via(QEvent::FocusOut, Qt::TabFocusReason);
  // Sent directly, the event is handled before the call returns, though the real focus has not
  // moved.
  QApplication::sendEvent(g, &via);
  p->RipristinaCella(g);
  EXPECT_FALSE(p->PassoInCorso());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 15);
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 1);
  EXPECT_EQ(p->RigaSelezionata, -1);
  esegui();
  // Index 7 is 2*3+1, the correction of column 4, which went from -2 to -1.
  EXPECT_EQ(ModBlck::ValoreBlocco(8, 7), -1);
}

// The yellow cell is the one the keys then change, however it was reached:
// a click, a drag (the current cell stays where the press was), a
// shift-click or an arrow key.
TEST_F(FrmCompensaTest, TheYellowCellIsTheCellTheKeysChange) {
  using kvrtest::Rettangolo;
  apri(0);
  auto* g = p->get<gui::FlexGrid>("GrdTemp");
  QWidget* vp = g->viewport();
  auto centro = [g](int r, int c) { return g->cellRect(r, c).center(); };
  auto gialle = [g] { return kvrtest::CelleEvidenziate(*g, kvrtest::Giallo); };
  // Presses and releases the keypad plus once and returns the cells whose contents changed. The
  // release must end the stepping, and the slot is emptied so that one key's write does not hold
  // back the next.
  auto piu = [this, g] {
    const kvrtest::Celle cambiate =
        kvrtest::CelleCambiateDa(*g, [g] { QTest::keyClick(g, Qt::Key_Plus, Qt::KeypadModifier); });
    EXPECT_FALSE(p->PassoInCorso());
    ModMain::OperazioneRichiesta = 0;
    return cambiate;
  };
  // Two clicks in a row, so that the second also has to take the yellow off the first cell.
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 4));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 6));
  EXPECT_EQ(gialle(), Rettangolo(1, 6, 1, 6));
  EXPECT_EQ(piu(), Rettangolo(1, 6, 1, 6));
  // Row 0 holds the axis values, which are marked and changed like the corrections.
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(0, 3));
  EXPECT_EQ(gialle(), Rettangolo(0, 3, 0, 3));
  EXPECT_EQ(piu(), Rettangolo(0, 3, 0, 3));

  kvrtest::Trascina(vp, {centro(1, 2), centro(1, 3), centro(1, 5)});
  EXPECT_EQ(gialle(), Rettangolo(1, 2, 1, 2));
  EXPECT_EQ(piu(), Rettangolo(1, 2, 1, 2));
  // A shift-click stretches the selection to column 8 but leaves the current cell at column 2,
  // where the drag began.
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(1, 8));
  EXPECT_EQ(gialle(), Rettangolo(1, 2, 1, 2));
  EXPECT_EQ(piu(), Rettangolo(1, 2, 1, 2));

  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 9));
  QTest::keyClick(g, Qt::Key_Left);
  EXPECT_EQ(gialle(), Rettangolo(1, 8, 1, 8));
  EXPECT_EQ(piu(), Rettangolo(1, 8, 1, 8));
}

TEST_F(FrmCompensaTest, PagesGivenBackHoweverThePageIsHidden) {
  apri(0);
  auto* matrice = mdi->Form("FrmMatrix");
  // While page 8 is open the other page is disabled; if a way of hiding page 8 skipped giving it
  // back, it would stay unusable.
  EXPECT_FALSE(matrice->isEnabled());
  mdi->SelezioneScheda(12);  // a reconnect or link loss selecting a page
  EXPECT_TRUE(matrice->isEnabled());
  apri(0);
  int esc = 27;
  p->Form_KeyUp(esc, 0);
  // Esc goes to page 16 even though apri() set Parito to 12; closing through QueryUnload, below,
  // is what follows Parito.
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
  EXPECT_TRUE(matrice->isEnabled());
  apri(0);
  p->Parito = 2;
  int cancel = 0;
  p->QueryUnload(cancel, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 2);
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(matrice->isEnabled());
}

TEST_F(FrmCompensaTest, FuelFeedDialogPreselectsAndHandsTheFile) {
  // The process number keeps test runs going on at the same time out of each other's folder.
  const fs::path base = fs::temp_directory_path() / ("kvr-selez-" + std::to_string(::getpid()));
  fs::create_directories(base / "lng");
  for (const char* n : {"A", "B", "C"}) std::ofstream(base / "lng" / (std::string(n) + ".xqn")) << "x\n";
  const std::string percorsoPrima = ModMain::PercorsoBase, suffissoPrima = ModMain::SuffissoModelloConfigurazione;
  ModMain::PercorsoBase = base.string();
  ModMain::SuffissoModelloConfigurazione = ".xqn";
  // Names and ids go by position: the 30 put in the image below matches the third id, so entry 2,
  // C, is preselected.
  ModMain::NomiConfigurazioniSistema = {"A", "B", "C"};
  ModMain::IdConfigurazioniSistema = {10, 20, 30};
  valore(15, 47, 30);
  apri(0);

  int selezione = -2;
  // The hook plays the user: it looks at the dialog as it opens and presses the button. The file
  // name must already be empty by then, or the "old" set below would survive a Cancel and be
  // loaded.
  maps::FrmSelezAlim::AllApertura = [&](maps::FrmSelezAlim& d) {
    selezione = d.CmbAlim()->ListIndex();
    EXPECT_EQ(d.get<gui::Label>("LblQuestion")->Caption(), "S3");
    EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());
    d.Command1_Click();
  };
  ModMain::FileConfigurazioneDaCaricare = "old";
  p->CmdRipristinaTutto_Click();
  EXPECT_EQ(selezione, 2);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, (base / "lng" / "C.xqn").string());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 53);
  ModMain::OperazioneRichiesta = 0;

  // Cancel, or a template deleted after the listing: nothing is loaded.
  maps::FrmSelezAlim::AllApertura = [](maps::FrmSelezAlim& d) { d.CmdAnnulla_Click(); };
  p->CmdRipristinaTutto_Click();
  EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // C is still listed and preselected, so the missing file has to be noticed when OK is pressed.
  fs::remove(base / "lng" / "C.xqn");
  maps::FrmSelezAlim::AllApertura = [](maps::FrmSelezAlim& d) { d.Command1_Click(); };
  p->CmdRipristinaTutto_Click();
  EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());
  // No template matches: nothing selected, OK takes nothing.
  valore(15, 47, 99);
  EXPECT_EQ(maps::IndiceModelloDiSistema(), -1);
  maps::FrmSelezAlim::AllApertura = [&](maps::FrmSelezAlim& d) {
    selezione = d.CmbAlim()->ListIndex();
    d.Command1_Click();
  };
  p->CmdRipristinaTutto_Click();
  EXPECT_EQ(selezione, -1);
  EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());

  // These are globals of the whole test program, so the values found at the start are put back.
  ModMain::PercorsoBase = percorsoPrima;
  ModMain::SuffissoModelloConfigurazione = suffissoPrima;
  ModMain::NomiConfigurazioniSistema.clear();
  ModMain::IdConfigurazioniSistema.clear();
  fs::remove_all(base);
}

TEST_F(FrmCompensaTest, PressureListGeneratesOrRefusesTheTable) {
  apri(0);
  auto* c = p->get<gui::ComboBox>("CmbPressure");
  auto* g = p->get<gui::FlexGrid>("GrdPres");
  // Kept to show that a refused choice leaves the grid as it was.
  const QString prima = g->TextMatrix(0, 5);
  c->setListIndex(2);  // no scale section in the INI: message, grid unchanged
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_NE(scatole[0].text.find("Moltiplicatore Scala Pressioni"), std::string::npos);
  EXPECT_EQ(g->TextMatrix(0, 5), prima);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // The lines are added after the page was opened, so the sections are looked up when a pressure
  // is chosen, not once at opening.
  ModMain::RigheConfigSc.insert(ModMain::RigheConfigSc.end(),
                                {"[Moltiplicatore Scala Pressioni]", "500|600|700|800|850|900|950|970|990|1000|1000|1000|1050|1100|1200",
                                 "[Moltiplicatore Correzione]", "800|1500|2500", "1200|1000|900"});
  c->setListIndex(1);
  // Choosing the 1200 entry gives column 12 an axis of 1,21, the same figure from which the fill
  // test gets back to entry 1.
  EXPECT_EQ(g->TextMatrix(0, 12), "1,21");
  EXPECT_EQ(g->TextMatrix(1, 4), "-2");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 15);
  EXPECT_EQ(ModBlck::TabellaCompensazioneScelta, 3);
}

}  // namespace
