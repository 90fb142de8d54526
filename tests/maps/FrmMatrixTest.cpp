// The gas map page with the real main window: headers and body, the free
// and band views, the live cursor keeping the user's selection, step edits
// with their write and undo, the undo offered only after an edit, the
// simplified-view switch, a paste waiting for a free refresh, the layout on
// resize and the correction bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/CheckBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "maps/ModRetta.h"
#include "maps/UndoMappa.h"
#include "support/GrigliaMappa.h"
#include "support/FinestraPagine.h"
#include "support/CelleEvidenziate.h"
#include "support/TableDictionary.h"
#include "support/ValoreImmagine.h"
#include "support/TestStage.h"

// Runs the gas map page inside a real main window, calling its handlers or sending mouse and key
// events, then reading the grid, ModBlck::MappaIniezione and ModMain::OperazioneRichiesta. Grid
// cell (r, c) shows map element [r - 1][c - 1], since row 0 and column 0 hold the headers. An edit
// changes the map and posts code 11 in OperazioneRichiesta, where 0 means free; while another code
// is pending, steps are ignored and a pasted map waits. scritturaEseguita() plays the finished
// write, and has to come between one button edit and the next. The bar value and the type size are
// checked as plain functions without a window.
void RegistraPagine_maps(mainwindow::OpzioniMDIFrm& o);

namespace {

// Static, so it outlives the windows that take its address. The texts carry no keys: "Axes" and
// "Map to line?" are found by their place after the heading, so entries must not be moved.
kvrtest::TableDictionary& dizionarioMappa() {
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t;
    std::vector<std::string> en(20, "-");
    en.insert(en.end(), {"[Frm_Matrix]", "", "", "", "", "", "Axes", "To line", "Half step", "Simplified", "", "", "", "",
                         "Map to line?"});
    t.languages = {en};
    return t;
  }();
  return d;
}

void valore(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

// The bases bring the window and the grid helpers; the fixture adds the block definitions, a known
// map and three axis values that the header checks rely on.
class FrmMatrixTest : public ::testing::Test,
                      public kvrtest::FinestraPagine,
                      public kvrtest::GrigliaMappa<maps::FrmMatrix> {
 protected:
  void SetUp() override {
    Inizia();
    rispondi = [](const msgbox::Request&) { return msgbox::Ok; };
    // Definitions, map and axes are in place before the page is shown, because its headers and
    // body are filled from them.
    ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
    kvrtest::MappaDiProva(4);
    ModBlck::AsseRpm[1] = 47;
    ModBlck::AsseTInj[4] = 16;
    ModBlck::AsseTInj[5] = 20;
    mainwindow::OpzioniMDIFrm o;
    o.dizionario = &dizionarioMappa();
    Apri({RegistraPagine_maps}, o);
    // Id 12 gives the free view; the band test switches the same page to 16.
    p = kvrtest::MostraPagina<maps::FrmMatrix>(*mdi, 12, "FrmMatrix");
    ASSERT_NE(p, nullptr);
    g = p->GrdInj();
  }
  void TearDown() override { Chiudi(); }
};

TEST_F(FrmMatrixTest, ShownAsAFreeViewWithAxisHeaders) {
  EXPECT_EQ(p->TipoMat, 1);
  EXPECT_EQ(p->StatoSelezione(), 8);
  EXPECT_EQ(g->Rows(), 24);
  EXPECT_EQ(g->Cols(), 25);
  // Headers come from the axis bytes set in SetUp: AsseRpm[1] = 47 reads "301" in column 2,
  // AsseTInj[4] = 16 reads "2" in row 5 and AsseTInj[5] = 20 reads "2,6" in row 6.
  EXPECT_EQ(g->TextMatrix(0, 2), "301");
  EXPECT_EQ(g->TextMatrix(5, 0), "2");
  EXPECT_EQ(g->TextMatrix(6, 0), "2,6");
  EXPECT_EQ(g->TextMatrix(1, 1), "100");
  // The test map holds 100 + row + column counted from 0, so the last cell, [22][23], is 145.
  // Other tests use the same rule for their expected numbers.
  EXPECT_EQ(g->TextMatrix(23, 24), QString::number(100 + 22 + 23));
  g->setRow(3);
  g->setCol(3);
  EXPECT_EQ(g->CellBackColor(), gui::RGB(255, 255, 255));
  g->setRow(0);
  EXPECT_EQ(g->CellBackColor(), gui::vbButtonFace);
  EXPECT_EQ(p->control("CmdChgAxis")->desc().name, "CmdChgAxis");
  EXPECT_TRUE(p->get<gui::KqButton>("CmdChgAxis")->toolTip().contains("Axes"));
}

TEST_F(FrmMatrixTest, LiveCursorMarksOneCellAndKeepsTheSelection) {
  struct Caso {
    int x, y, riga, colonna;
  };
  seleziona(2, 3, 4, 6);
  // Value 50 gives the column and 51 the row, held to the map's range and then moved past the
  // header: -3 becomes column 1, 30 column 24 and 40 row 23. The first point returns at the end,
  // to see a cell marked again after the cursor has left it.
  for (const Caso& c : {Caso{5, 7, 8, 6}, Caso{-3, 40, 23, 1}, Caso{30, 22, 23, 24}, Caso{5, 7, 8, 6}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    valore(1, 50, c.x);
    valore(1, 51, c.y);
    p->AggiornaCursMappa();
    EXPECT_EQ(p->CellaCursoreY() + 1, c.riga);
    EXPECT_EQ(p->CellaCursoreX() + 1, c.colonna);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->RowSel(), 4);
    EXPECT_EQ(g->ColSel(), 6);
    int pitture = 0;
    for (int r = 1; r < 24; ++r)
      for (int k = 1; k < 25; ++k) {
        g->setFillStyle(0);
        // CellPicture reads the current cell, so the scan has to move it. The selection is saved
        // and put back each time, current cell first and far corner last, so that moving the cell
        // cannot disturb the restored corner.
        const int rr = g->Row(), cc = g->Col(), rs = g->RowSel(), cs = g->ColSel();
        g->setRow(r);
        g->setCol(k);
        if (!g->CellPicture().isNull()) ++pitture;
        g->setCol(cc);
        g->setRow(rr);
        g->setColSel(cs);
        g->setRowSel(rs);
      }
    // Exactly one picture: the mark of the previous position must be removed when the cursor
    // moves.
    EXPECT_EQ(pitture, 1);
  }
}

TEST_F(FrmMatrixTest, StepEditWritesAndUndoThenRedo) {
  EXPECT_FALSE(tasto("CmdUndo")->isEnabled());  // nothing to undo before an edit
  const ModBlck::MappaGas prima = ModBlck::MappaIniezione;
  seleziona(2, 3, 3, 4);
  // Set for the 255 check further down. The grid is reloaded so that it agrees with the map before
  // the edit, and the undo must bring this value back too.
  ModBlck::MappaIniezione[22][23] = 255;
  const ModBlck::MappaGas primaConBordo = ModBlck::MappaIniezione;
  p->CaricaMatriceInGriglia();
  p->CmdUp_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  // Buttons and grid stay locked, with Tag "1" on the button pressed, until the write is done; a
  // second step cannot overtake the first.
  EXPECT_FALSE(tasto("CmdUp")->isEnabled());
  EXPECT_FALSE(g->isEnabled());
  EXPECT_EQ(tasto("CmdUp")->Tag(), "1");
  // The selection covers rows 2 to 3 and columns 3 to 4, that is elements [1][2] to [2][3].
  // Element [3][3] lies just outside and must not move.
  EXPECT_EQ(ModBlck::MappaIniezione[1][2], prima[1][2] + 1);
  EXPECT_EQ(ModBlck::MappaIniezione[2][3], prima[2][3] + 1);
  EXPECT_EQ(ModBlck::MappaIniezione[3][3], prima[3][3]);
  const ModBlck::MappaGas dopo = ModBlck::MappaIniezione;

  scritturaEseguita();
  EXPECT_TRUE(tasto("CmdUp")->isEnabled());
  EXPECT_EQ(tasto("CmdUp")->Tag(), "0");
  ASSERT_TRUE(tasto("CmdUndo")->isEnabled());

  p->CmdUndo_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(ModBlck::MappaIniezione, primaConBordo);
  scritturaEseguita();
  EXPECT_EQ(g->TextMatrix(2, 3), QString::number(prima[1][2]));
  // Undo swaps the map with its copy, so a second click brings the edit back.
  p->CmdUndo_Click();  // redo
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
  scritturaEseguita();

  // Nothing happens while another operation is pending.
  ModMain::OperazioneRichiesta = 7;
  // 7 stands for any other pending request: the step must neither change the map nor post a write.
  p->CmdDw_Click();
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
  ModMain::OperazioneRichiesta = 0;

  // A 255 stays 255 after a step up; a map replaced as a whole withdraws undo.
  seleziona(23, 24, 23, 24);
  p->CmdUp_Click();
  EXPECT_EQ(ModBlck::MappaIniezione[22][23], 255);
  scritturaEseguita();
  EXPECT_TRUE(tasto("CmdUndo")->isEnabled());
  // The map is changed behind the page's back. The kept copy no longer belongs to it, and offering
  // undo would overwrite the newly loaded data.
  ModBlck::MappaIniezione[0][0] = 7;  // a read or a file load
  scritturaEseguita();
  EXPECT_FALSE(tasto("CmdUndo")->isEnabled());
  EXPECT_EQ(ModMain::UndoDisponibile, 0);
}

// The free view marks its selection in the grid's selection colour, the
// current cell with the focus frame: the plus button then changes exactly
// those cells, however the user chose them.
TEST_F(FrmMatrixTest, TheMarkedCellsAreTheCellsThePlusButtonChanges) {
  using kvrtest::Rettangolo;
  ASSERT_EQ(p->TipoMat, 1);
  QWidget* vp = g->viewport();
  // The grid keeps its colours as BGR numbers, so this one is converted before it is compared with
  // the painted pixels.
  const QColor selezione = gui::fromBgr(g->BackColorSel());
  auto centro = [this](int r, int c) { return g->cellRect(r, c).center(); };
  // The current cell is added by hand because it is drawn with the focus frame, not in the
  // selection colour.
  auto segnate = [this, selezione] {
    kvrtest::Celle s = kvrtest::CelleEvidenziate(*g, [selezione](const QColor& c) { return c == selezione; });
    s.insert({g->Row(), g->Col()});
    return s;
  };
  // Clicks the real button and collects the cells that changed. The write is finished at once,
  // otherwise the button would stay disabled for the next call.
  auto piu = [this] {
    const kvrtest::Celle cambiate = kvrtest::CelleCambiateDa(
        *g, [this] { QTest::mouseClick(tasto("CmdUp"), Qt::LeftButton, {}, tasto("CmdUp")->rect().center()); });
    scritturaEseguita();
    return cambiate;
  };
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(3, 3));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(2, 4));
  EXPECT_EQ(segnate(), Rettangolo(2, 4, 2, 4));
  EXPECT_EQ(piu(), Rettangolo(2, 4, 2, 4));
  // Dragged upwards and to the right, so the corners are not in top-left order; rows 3 to 5 and
  // columns 5 to 7 must still be covered.
  kvrtest::Trascina(vp, {centro(5, 5), centro(4, 6), centro(3, 7)});
  EXPECT_EQ(segnate(), Rettangolo(5, 5, 3, 7));
  EXPECT_EQ(piu(), Rettangolo(5, 5, 3, 7));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(6, 2));
  // Shift+click keeps the anchor of the drag, (5, 5), and moves the other corner: rows 5 to 6,
  // columns 2 to 5.
  EXPECT_EQ(segnate(), Rettangolo(5, 5, 6, 2));
  EXPECT_EQ(piu(), Rettangolo(5, 5, 6, 2));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(8, 8));
  QTest::keyClick(g, Qt::Key_Up);
  QTest::keyClick(g, Qt::Key_Left, Qt::ShiftModifier);
  // Up moves the current cell from (8, 8) to (7, 8); Shift+Left then extends to (7, 7) without
  // moving the anchor.
  EXPECT_EQ(segnate(), Rettangolo(7, 8, 7, 7));
  EXPECT_EQ(piu(), Rettangolo(7, 8, 7, 7));
}

TEST_F(FrmMatrixTest, SimplifiedViewClickPostsTheSwitchWhenFree) {
  gui::CheckBox* sim = p->get<gui::CheckBox>("ChkSIM");
  ModBlck::ByteConfigurazione[15] = 0x01;
  p->AggiornaCursMappa();
  EXPECT_EQ(sim->Value(), 0);
  EXPECT_EQ(sim->Tag(), "0");  // the page's own change marks nothing

  sim->setValue(1);
  p->ChkSIM_Click();
  ModMain::OperazioneRichiesta = 7;
  p->AggiornaCursMappa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  // Tag "1" remembers the click while the line is busy, and the refresh that finds it free posts
  // the switch.
  EXPECT_EQ(sim->Tag(), "1");
  ModMain::OperazioneRichiesta = 0;
  p->AggiornaCursMappa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 58);
  // 0x01 | 0x08: the switch sets its own bit and keeps the one already there.
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15], 0x09);
  EXPECT_EQ(sim->Tag(), "0");
}

TEST_F(FrmMatrixTest, PasteRefusedWhileBusyIsWrittenAtAFreeRefresh) {
  g->setRow(5);
  g->setCol(7);
  QApplication::clipboard()->setText("10\t20\r\n300\tx");
  ModMain::OperazioneRichiesta = 7;
  // The handler takes the key by reference, hence a variable. 86 is V and the 2 is the Ctrl mask.
  int v = 86;
  p->GrdInj_KeyUp(v, 2);
  EXPECT_EQ(ModBlck::MappaIniezione[4][6], 10);
  EXPECT_EQ(ModBlck::MappaIniezione[4][7], 20);
  // 300 does not fit a byte and is stored as 255.
  EXPECT_EQ(ModBlck::MappaIniezione[5][6], 255);
  // The map already holds the pasted values; it is just the write request that waits.
  EXPECT_TRUE(p->ScritturaInAttesa());
  p->AggiornaCursMappa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  ModMain::OperazioneRichiesta = 0;
  p->AggiornaCursMappa();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_FALSE(p->ScritturaInAttesa());

  // Copy and paste back at the same cell gives the same map.
  ModMain::OperazioneRichiesta = 0;
  const ModBlck::MappaGas prima = ModBlck::MappaIniezione;
  seleziona(3, 2, 6, 5);
  int c = 67;
  p->GrdInj_KeyUp(c, 2);
  // Copied text begins with a tab, unlike the text pasted above. The paste has to accept both
  // forms and start at the same column, which the comparison below confirms.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith('\t'));
  seleziona(3, 2, 3, 2);
  p->GrdInj_KeyUp(v, 2);
  EXPECT_EQ(ModBlck::MappaIniezione, prima);
}

TEST_F(FrmMatrixTest, LayoutFollowsTheWidth) {
  struct Caso {
    double larghezzaGriglia, colonna, font;
  };
  // The expected columns fit (width - 350) / 25: 15000 gives 586 and 11000 gives 426. For 9000
  // that would be 346, but the column stays at 360.
  for (const Caso& c : {Caso{9000, 360, 8}, Caso{15000, 586, 14}, Caso{11000, 426, 10}}) {
    p->setGeometryTwips(0, 0, c.larghezzaGriglia + 1080 + 30, 7005);
    EXPECT_EQ(g->ColWidth(5), c.colonna);
    // The width's type, or a smaller one that keeps "10,8" whole.
    EXPECT_LE(g->FontSize(), c.font);
    EXPECT_EQ(g->FontSize(), maps::DimensioneCaratteriGriglia(c.colonna, g->font(), ",", gui::logicalDpi(g)));
    EXPECT_EQ(p->control("CmdUp")->Width(), 810);  // the button column keeps its size
  }
}

TEST(FrmMatrixBarra, CorrectionValueFromTheTwoStates) {
  maps::LettureBarra l;
  // With the key off the raw 500 is ignored and both readings go to -1, the mark for no reading.
  EXPECT_EQ(maps::ValoreBarraCorrezione(l, false, 0, 0, 500), 0);  // key off: no readings
  EXPECT_EQ(l.A, -1);
  EXPECT_EQ(l.B, -1);
  l = {1000, -1};
  EXPECT_EQ(maps::ValoreBarraCorrezione(l, true, 1, 0, 1000), -96);  // state B: (249 - 1000) / 1000 x 128
  // The figures fit a running mean with one part new to three parts held: (3 x -1 + 1000) / 4 =
  // 249. In the next call A is already 1000 and takes another 1000, so it does not move.
  EXPECT_EQ(l.B, 249);
  EXPECT_EQ(maps::ValoreBarraCorrezione(l, true, 0, 0, 1000), -386);  // state A: (249 - 1000) / 249 x 128
  l = {0, -1};
  // A is 0 here and would be the divisor, so the ratio is not taken.
  EXPECT_EQ(maps::ValoreBarraCorrezione(l, true, 1, 0, 0), -1);  // a zero reading: the plain difference
  l = {-1, 500};
  EXPECT_EQ(maps::ValoreBarraCorrezione(l, true, 0, 0, 400), 103);  // (500 - 99) / 500 x 128
  // Same mean: (3 x -1 + 400) / 4 = 99.
  EXPECT_EQ(l.A, 99);
}

TEST_F(FrmMatrixTest, BandViewClicksChooseABandOrALimitAndStepsMoveIt) {
  p->CambiaTipoGriglia(16);  // any other page id: the band view
  ASSERT_EQ(p->TipoMat, 0);
  // Bytes 2 and 3 hold the rows of the two limits, which split the map into three bands.
  ModBlck::ByteConfigurazione[2] = 10;
  ModBlck::ByteConfigurazione[3] = 17;
  p->ColoraMatriceFascie(10, 17, 0);
  g->setRow(10);
  g->setCol(0);
  p->GrdInj_Click();
  // A click in the header column on the row of the first limit selects that limit (state 6),
  // whereas row 20, below the second limit at 17, selects the third band (state 3).
  EXPECT_EQ(p->StatoSelezione(), 6);
  g->setCol(4);
  EXPECT_EQ(g->CellBackColor(), gui::RGB(128, 128, 128));
  g->setRow(20);
  g->setCol(4);
  p->GrdInj_Click();
  EXPECT_EQ(p->StatoSelezione(), 3);
  EXPECT_EQ(g->CellBackColor(), gui::RGB(255, 0, 0));

  p->setStatoSelezione(6);
  p->CmdUp_Click();
  // With a limit selected, the plus button moves the limit by a row instead of raising cells. From
  // 10 to 11 is allowed because 17 is far enough away.
  EXPECT_EQ(ModBlck::ByteConfigurazione[2], 11);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  // Row 10 takes row 9, then rows 11 and 12 are the thirds to row 13.
  EXPECT_EQ(ModBlck::MappaIniezione[9][0], 100 + 8);
  scritturaEseguita();
  ModBlck::ByteConfigurazione[3] = 14;
  p->CmdUp_Click();  // 14 - 11 < 4: refused, nothing but the write of the same map
  EXPECT_EQ(ModBlck::ByteConfigurazione[2], 11);
}

TEST_F(FrmMatrixTest, EnterEditsThroughTheValueDialogAndACancelBeeps) {
  int bip = 0;
  maps::SegnaleAcustico = [&bip] { ++bip; };
  seleziona(2, 2, 2, 3);
  // The Enter handler does not return until the dialog is finished, so the timer that plays the
  // user is armed before the key is sent.
  auto chiedi = [this](std::function<void(maps::FrmEnterValue*)> passo) {
    QTimer::singleShot(50, mdi.get(), [this, passo] {
      passo(dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue")));
    });
    int invio = 13;
    p->GrdInj_KeyUp(invio, 0);
  };
  const uint8_t prima = ModBlck::MappaIniezione[1][1];
  chiedi([](maps::FrmEnterValue* d) {
    d->TxtValue()->setText("2,5");
    d->OptTipoOper(0)->setValue(true);
    d->Conferma();
  });
  // The cell shows the fraction while the map keeps whole numbers: 102 + 2.5 reads "104,5" in the
  // grid and is 104 in the map.
  EXPECT_EQ(g->TextMatrix(2, 2), QString::number(prima + 2) + ",5");
  EXPECT_EQ(ModBlck::MappaIniezione[1][1], prima + 2);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_TRUE(g->isEnabled());  // the Enter edit leaves the buttons as they are
  scritturaEseguita();

  const ModBlck::MappaGas dopo = ModBlck::MappaIniezione;
  chiedi([](maps::FrmEnterValue* d) { d->Annulla(); });
  EXPECT_EQ(bip, 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // The cancelled entry took its copy all the same: undo changes nothing.
  p->AbilitaTasti();
  p->CmdUndo_Click();
  // That copy replaced the one from the 2,5 edit, which can therefore no longer be undone.
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
  // The hook captures a local counter by reference, so it must be dropped before the test returns.
  maps::SegnaleAcustico = nullptr;
}

TEST_F(FrmMatrixTest, MapToLineSwitchPreparesTheLineAndPostsTheWrite) {
  ModBlck::AsseTInj = {};
  for (size_t i = 0; i < 23; ++i) ModBlck::AsseTInj[i] = static_cast<uint8_t>(10 * i);
  // With the axis at 0, 10, 20 and so on, the diagonal describes a single step: 100 at the first
  // axis point, 140 from the second onwards.
  for (size_t i = 0; i < 23; ++i) ModBlck::MappaIniezione[i][i] = i == 0 ? 100 : 140;
  ModBlck::ByteConfigurazione[15] = 0x01;

  ModMain::OperazioneRichiesta = 7;
  p->CmdSwictMap_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);  // nothing while another operation is pending
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15] & 0x04, 0);

  // The map is given up only on the user's word.
  ModMain::OperazioneRichiesta = 0;
  msgbox::Answer siNo = msgbox::No;
  // The answer is held by reference: setting siNo to Yes further down changes the reply without
  // another call.
  RispondiSiNo(siNo);
  const ModBlck::MappaGas mappa = ModBlck::MappaIniezione;
  p->CmdSwictMap_Click();
  ASSERT_EQ(testi(), std::vector<std::string>{"Map to line?"});
  EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::YesNo);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15] & 0x04, 0);
  EXPECT_EQ(ModBlck::MappaIniezione, mappa);

  siNo = msgbox::Yes;
  p->CmdSwictMap_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 51);
  // 0x01 | 0x04: the line bit is added and the bit already set survives.
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15], 0x05);
  ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 73);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, 0);
  // The vector is indexed by axis value, so the step falls where the second axis point lies:
  // entries 0 to 9 are 100, and 10 to 163 are 140.
  for (int j = 0; j <= 9; ++j) EXPECT_EQ(ModBlck::VettoreRetta[static_cast<size_t>(j)], 100) << j;
  for (int j = 10; j <= 163; ++j) EXPECT_EQ(ModBlck::VettoreRetta[static_cast<size_t>(j)], 140) << j;
  // The points then lie on that vector, in order.
  const maps::DatiRetta& punti = maps::ModRetta::PuntiRetta;
  EXPECT_EQ(punti.Rapporto[0], 100);
  EXPECT_EQ(punti.Rapporto[1], 140);
  EXPECT_EQ(punti.Punto[8], 156);
}

TEST_F(FrmMatrixTest, AxisAndCompensationButtons) {
  int aperto = 0;
  // The counter replaces the opening of the axis editor, so the test sees whether the page asked
  // for it without showing a window.
  p->ApriEditorAssi = [&aperto] { ++aperto; };
  ModMain::OperazioneRichiesta = 11;
  p->CmdChgAxis_Click();
  EXPECT_EQ(aperto, 0);
  ModMain::OperazioneRichiesta = 0;
  p->CmdChgAxis_Click();
  EXPECT_EQ(aperto, 1);

  p->CmdTableComp_Click();
  EXPECT_EQ(ModMain::SchedaCorrente, 8);
  ASSERT_NE(mdi->Form("FrmCompensa"), nullptr);
  // The compensation page receives the id 12 with which this page was shown.
  EXPECT_EQ(mdi->Form("FrmCompensa")->Parito, 12);
}

TEST_F(FrmMatrixTest, PictureOfThePage) {
  // Places the cursor at column 7, row 10, outside the selection made below, so that both can be
  // seen in the picture.
  valore(1, 50, 6);
  valore(1, 51, 9);
  valore(1, 37, 1);
  valore(2, 1, 1);
  valore(1, 15, 900);
  p->AggiornaCursMappa();
  p->Letture() = {1000, 1000};
  p->VisualizzaPuntoMatrice(0, 0);
  seleziona(4, 5, 7, 9);
  QApplication::processEvents();
  const QString dove = kvrtest::CartellaFoto();
  EXPECT_TRUE(p->grab().toImage().save(dove + "/map-page.png"));
  EXPECT_TRUE(mdi->grab().toImage().save(dove + "/map-page-window.png"));
  // A large window takes the largest type the headers allow.
  mdi->resize(1900, 1150);
  // The pending layout and paint events must run before the grab, or the picture would show the
  // old size.
  QApplication::processEvents();
  EXPECT_TRUE(p->grab().toImage().save(dove + "/map-page-large.png"));
}

// The grid's type grows with the column but never cuts an injection-time
// header.
TEST(FrmMatrixCaratteri, HeadersFitTheirColumns) {
  const QFont f(QStringLiteral("Tahoma"));
  // Widths on both sides of the rule's thresholds of 405, 450 and 570 twips, plus one far beyond
  // them.
  for (double larghezza : {360.0, 420.0, 470.0, 520.0, 580.0, 620.0, 700.0, 2000.0}) {
    SCOPED_TRACE(larghezza);
    const int punti = maps::DimensioneCaratteriGriglia(larghezza, f, ",", 96);
    const int regola = larghezza > 570 ? 14 : larghezza > 450 ? 12 : larghezza > 405 ? 10 : 8;
    EXPECT_LE(punti, regola);
    QFont g = f;
    g.setPointSizeF(punti);
    // 8 is the smallest size and is used even where the header may not fit, so the width is
    // checked just for larger ones. At 96 dpi a pixel is 15 twips: a column of 420 is 28 pixels
    // and leaves 23 for "10,8".
    if (punti > 8) {
      EXPECT_LE(QFontMetrics(g).horizontalAdvance("10,8"), gui::twipsToPixels(larghezza, 96) - 5);
    }
  }
  EXPECT_EQ(maps::DimensioneCaratteriGriglia(2000, f, ",", 96), 14);
}

}  // namespace
