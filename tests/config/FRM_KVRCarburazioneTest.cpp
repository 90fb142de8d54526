// The carburation page with the real main window: the grid shown on page
// 19 with its headers, step edits and undo as map writes, the edits refused
// while an operation is pending, the paste and the Enter edit, the reset to
// the default map, the flat-map box, the working point with its bars and
// sound cue, the reached area, Esc, and the captions in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include "ConfigPagineSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/CheckBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/OptionButton.h"
#include "gui/ProgressBar.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "maps/FrmEnterValue.h"
#include "maps/UndoMappa.h"
#include "pages/config/FRM_KVRCarburazione.h"
#include "support/GrigliaMappa.h"
#include "support/CelleEvidenziate.h"
#include "support/TestStage.h"

namespace {

using configtest::PaginaTest;

class CarburazioneTest : public ::testing::Test,
                         public PaginaTest,
                         public kvrtest::GrigliaMappa<config::FRM_KVRCarburazione> {
 protected:
  void SetUp() override {
    kvrtest::MappaDiProva(8);
    ModBlck::AsseRpm[1] = 16;
    ModBlck::AsseTInj[1] = 20;
    Prepara();
    p = kvrtest::MostraPagina<config::FRM_KVRCarburazione>(*mdi, 19, "FRM_KVRCarburazione");
    ASSERT_NE(p, nullptr);
    g = p->GrdSmall();
  }
  void TearDown() override { Chiudi(); }
};

TEST_F(CarburazioneTest, ShownAsTheEvenRowsAndColumnsWithAxisHeaders) {
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->ModoGriglia, 8);
  EXPECT_EQ(p->TipoGriglia, 1);
  EXPECT_EQ(g->Rows(), 13);
  EXPECT_EQ(g->TextMatrix(0, 1), "1000");
  EXPECT_EQ(g->TextMatrix(1, 0), "2,5");
  EXPECT_EQ(g->TextMatrix(1, 1), "100");
  EXPECT_EQ(g->TextMatrix(3, 4), QString::number(100 + 4 + 6));
  EXPECT_EQ(g->TextMatrix(12, 12), QString::number(100 + 22 + 22));
  EXPECT_FALSE(p->get<gui::Control>("FrmEasy")->Visible());
  // Thirteen equal cells in the grid less its 180-twip frame.
  EXPECT_NEAR(g->ColWidth(1) * 13, g->Width() - 180, 13 * 16);
  EXPECT_NEAR(g->RowHeight(1) * 13, g->Height() - 180, 13 * 16);
  // The gauge picture keeps its box inside the bars' frame.
  const auto* picture = p->get<gui::Control>("Image1");
  const auto* frame = p->get<gui::Control>("SHP", 0);
  EXPECT_LE(picture->Top() + picture->Height(), frame->Top() + frame->Height());
  EXPECT_LE(picture->Left() + picture->Width(), frame->Left() + frame->Width());
}

TEST_F(CarburazioneTest, StepsWriteTheWholeMapAndUndoSwapsBack) {
  const ModBlck::MappaGas prima = ModBlck::MappaIniezione;
  seleziona(2, 2, 3, 3);
  p->CmdUp_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(ModMain::UndoDisponibile, 1);
  EXPECT_EQ(ModMain::MappaRiferimento, prima);
  EXPECT_FALSE(g->isEnabled());
  EXPECT_FALSE(tasto("CmdUndo")->isEnabled());
  EXPECT_EQ(ModBlck::MappaIniezione[2][2], 105);
  EXPECT_EQ(ModBlck::MappaIniezione[4][4], 109);
  // Row 3 lies between two stepped rows, column 3 between two stepped columns.
  EXPECT_EQ(ModBlck::MappaIniezione[3][3], 107);
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], 100);
  // The clicked button then refused while the write waits.
  p->CmdDw_Click();
  EXPECT_EQ(ModBlck::MappaIniezione[2][2], 105);
  scritturaEseguita();
  EXPECT_TRUE(tasto("CmdUndo")->isEnabled());
  const ModBlck::MappaGas dopo = ModBlck::MappaIniezione;
  p->CmdUndo_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(ModBlck::MappaIniezione, prima);
  EXPECT_EQ(g->TextMatrix(2, 2), "104");
  scritturaEseguita();
  p->CmdUndo_Click();
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
}

TEST_F(CarburazioneTest, DownStepsTheShownValuesWithoutReloading) {
  seleziona(1, 1, 1, 1);
  g->setTextMatrix(1, 1, "150");
  p->CmdDw_Click();
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], 149);
  scritturaEseguita();
  g->setTextMatrix(1, 1, "150");
  p->CmdUp_Click();  // up reloads the grid from the map first
  EXPECT_EQ(ModBlck::MappaIniezione[0][0], 150);
}

TEST_F(CarburazioneTest, EveryMapEditIsRefusedWhileAnOperationIsPending) {
  const ModBlck::MappaGas prima = ModBlck::MappaIniezione;
  ModMain::UndoDisponibile = 0;
  ModMain::OperazioneRichiesta = 7;
  seleziona(2, 2, 2, 2);
  p->CmdUp_Click();
  p->CmdDw_Click();
  p->CmdUndo_Click();
  QApplication::clipboard()->setText("200\t201");
  p->IncollaGriglia();
  int invio = 13;
  p->GrdSmall_KeyUp(invio, 0);
  p->CmdResetMap_Click();
  p->CmdChgAxis_Click();
  EXPECT_EQ(ModBlck::MappaIniezione, prima);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(ModMain::UndoDisponibile, 0);
  EXPECT_TRUE(scatole.empty());
  EXPECT_TRUE(ModMain::FileConfigurazioneDaCaricare.empty());
}

TEST_F(CarburazioneTest, PasteOfTheGridsOwnCopyLandsWhereItCameFrom) {
  seleziona(2, 3, 3, 4);
  int c = 67;
  p->GrdSmall_KeyUp(c, 2);
  const QString copia = QApplication::clipboard()->text();
  EXPECT_TRUE(copia.startsWith('\t'));
  seleziona(5, 5, 5, 5);
  g->setTextMatrix(2, 3, "1");
  QApplication::clipboard()->setText(copia);
  const ModBlck::MappaGas prima = ModBlck::MappaIniezione;
  p->IncollaGriglia();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(ModMain::MappaRiferimento, prima);  // the paste took an undo copy
  EXPECT_EQ(ModBlck::MappaIniezione[8][8], prima[2][4]);
  EXPECT_EQ(ModBlck::MappaIniezione[10][10], prima[4][6]);
  scritturaEseguita();
  QApplication::clipboard()->setText("300\t-4\tx\t\t12,5\t13,5\t1\t1");
  seleziona(12, 6, 12, 6);
  p->IncollaGriglia();
  EXPECT_EQ(ModBlck::MappaIniezione[22][10], 255);
  EXPECT_EQ(ModBlck::MappaIniezione[22][12], 0);
  EXPECT_EQ(ModBlck::MappaIniezione[22][18], 12);
  EXPECT_EQ(ModBlck::MappaIniezione[22][20], 14);
  EXPECT_EQ(ModBlck::MappaIniezione[22][22], 1);  // the last field fell past the grid
}

TEST_F(CarburazioneTest, EnterEditsThroughTheValueDialogOrBeepsWhenCancelled) {
  seleziona(2, 2, 2, 3);
  auto chiedi = [this](std::function<void(maps::FrmEnterValue*)> passo) {
    QTimer::singleShot(50, mdi.get(), [this, passo] {
      passo(dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue")));
    });
    int invio = 13;
    p->GrdSmall_KeyUp(invio, 0);
  };
  chiedi([](maps::FrmEnterValue* d) {
    d->TxtValue()->setText("10");
    d->OptTipoOper(1)->setValue(true);
    d->Conferma();
  });
  EXPECT_EQ(ModMain::OperazioneRichiesta, 11);
  EXPECT_EQ(ModBlck::MappaIniezione[2][2], 114);  // 104 x 1.1 = 114.4
  EXPECT_EQ(ModBlck::MappaIniezione[2][4], 117);  // 106 x 1.1 = 116.6
  scritturaEseguita();
  const ModBlck::MappaGas dopo = ModBlck::MappaIniezione;
  chiedi([](maps::FrmEnterValue* d) { d->Annulla(); });
  EXPECT_EQ(toni, (std::vector<std::pair<int, int>>{{600, 100}}));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
  // An operation that became pending while the dialog was open: nothing sent.
  chiedi([](maps::FrmEnterValue* d) {
    ModMain::OperazioneRichiesta = 27;
    d->TxtValue()->setText("5");
    d->OptTipoOper(0)->setValue(true);
    d->Conferma();
  });
  EXPECT_EQ(ModBlck::MappaIniezione, dopo);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
}

TEST_F(CarburazioneTest, ResetAsksAndQueuesTheMapVariantOfTheDefaultFile) {
  const std::string salvato = ModMain::FileDefaultGpl;
  ModMain::FileDefaultGpl = kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-RETTA.xqn";
  risposta = msgbox::No;
  p->CmdResetMap_Click();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposta = msgbox::Yes;
  p->CmdResetMap_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 17);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn");
  ModMain::FileConfigurazioneDaCaricare.clear();
  ModMain::FileDefaultGpl = salvato;
}

TEST_F(CarburazioneTest, FlatMapBoxFollowsTheEcuAndWritesAUserChange) {
  auto* chk = p->get<gui::CheckBox>("ChkSpiana");
  ModBlck::ByteConfigurazione[15] = 0x09;
  p->AggiornaCursMappaSmall();
  EXPECT_EQ(chk->Value(), 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);  // the page's own change is no click
  ModMain::OperazioneRichiesta = 7;
  chk->setValue(0);
  p->ChkSpiana_Click();
  p->AggiornaCursMappaSmall();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);  // waits for a free tick
  ModMain::OperazioneRichiesta = 0;
  p->AggiornaCursMappaSmall();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15], 0x08);
}

TEST_F(CarburazioneTest, WorkingPointMarkerBarsCueAndReachedCells) {
  Valore(1, 37, 1);
  Valore(1, 15, 400);
  Valore(1, 48, 30000);
  Valore(1, 32, 2000);
  Valore(2, 1, 0);
  for (int i = 0; i < 20; ++i) p->VisualizzaPuntoMatrice(4, 23);
  auto* ben = p->get<gui::ProgressBar>("PROG_BEN");
  auto* gas = p->get<gui::ProgressBar>("PROG_GAS");
  EXPECT_EQ(ben->Tag(), "1");
  EXPECT_EQ(gas->Value(), 128);
  auto* marcatore = p->get<gui::KqButton>("TxtMat");
  EXPECT_EQ(marcatore->Caption(), QString::number(ModBlck::MappaIniezione[4][22]));
  EXPECT_EQ(marcatore->BackColor(), 255u);
  // On gas with the petrol time 5 % up: the gas bar shows the deviation.
  Valore(2, 1, 1);
  Valore(1, 15, 420);
  for (int i = 0; i < 30; ++i) p->VisualizzaPuntoMatrice(4, 23);
  EXPECT_EQ(gas->Tag(), "1");
  EXPECT_EQ(gas->Value(), 134);
  EXPECT_EQ(p->get<gui::Label>("LAB_PLUSMINUS")->Caption(), "+6");
  EXPECT_EQ(marcatore->BackColor(), 65280u);
  EXPECT_TRUE(toni.empty());
  // Outside the window with the cue on: a beep per tick.
  p->get<gui::CheckBox>("CHK_Audio")->setValue(1);
  Valore(1, 48, 40000);
  for (int i = 0; i < 30; ++i) p->VisualizzaPuntoMatrice(4, 23);
  EXPECT_FALSE(toni.empty());
  EXPECT_EQ(toni.back(), std::make_pair(1000, 50));
  Valore(1, 37, 0);
  p->VisualizzaPuntoMatrice(4, 23);
  EXPECT_EQ(p->get<gui::Label>("LAB_PLUSMINUS")->Caption(), "---");
  EXPECT_EQ(gas->Value(), 128);

  Valore(1, 51, 4);
  Valore(1, 50, 10);
  p->AggiornaXY();
  p->VisualizzaPuntoMatrice(4, 10);
  g->setRow(3);
  g->setCol(6);
  EXPECT_EQ(g->CellForeColor(), 0u);
  g->setRow(4);
  EXPECT_EQ(g->CellForeColor(), 255u);
  g->setRow(1);
  g->setCol(7);
  EXPECT_EQ(g->CellForeColor(), 255u);
}

TEST_F(CarburazioneTest, SelectionPaintedOnceWhateverTheDragDirection) {
  const int prima = p->Ridisegni();
  g->setRow(5);
  g->setCol(5);
  g->setRowSel(2);
  g->setColSel(3);
  EXPECT_GT(p->Ridisegni(), prima);
  EXPECT_EQ(p->SelezioneDisegnata, (std::array<int, 4>{5, 2, 5, 3}));
  g->setRow(3);
  g->setCol(4);
  EXPECT_EQ(g->Row(), 3);
}

// What the user sees marked is what an edit changes: the yellow cells follow
// the click, the drag, the shift-click and the arrow keys, and the Enter edit
// and the plus step change exactly those cells.
TEST_F(CarburazioneTest, TheYellowCellsAreTheCellsAnEditChanges) {
  using kvrtest::Rettangolo;
  QWidget* vp = g->viewport();
  auto centro = [this](int r, int c) { return g->cellRect(r, c).center(); };
  auto gialle = [this] { return kvrtest::CelleEvidenziate(*g, kvrtest::Giallo); };
  auto passoSu = [this] {
    const kvrtest::Celle cambiate = kvrtest::CelleCambiateDa(
        *g, [this] { QTest::mouseClick(tasto("CmdUp"), Qt::LeftButton, {}, tasto("CmdUp")->rect().center()); });
    scritturaEseguita();
    return cambiate;
  };
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 1));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(2, 1));
  EXPECT_EQ(gialle(), Rettangolo(2, 1, 2, 1));
  // Enter on the cell clicked, the value set to 131: it lands where the yellow is.
  QTimer::singleShot(50, mdi.get(), [this] {
    auto* d = dynamic_cast<maps::FrmEnterValue*>(mdi->FinestraCaricata("FrmEnterValue"));
    ASSERT_NE(d, nullptr);
    d->TxtValue()->setText("131");
    d->OptTipoOper(2)->setValue(true);
    d->Conferma();
  });
  const auto primaInvio = kvrtest::TestiGriglia(*g);
  QTest::keyClick(g, Qt::Key_Return);
  EXPECT_EQ(kvrtest::CelleCambiate(primaInvio, kvrtest::TestiGriglia(*g)), Rettangolo(2, 1, 2, 1));
  EXPECT_EQ(g->TextMatrix(2, 1), "131");
  scritturaEseguita();
  EXPECT_EQ(gialle(), Rettangolo(2, 1, 2, 1));

  // A drag with the button held, through (3,3) to (4,4).
  QTest::mousePress(vp, Qt::LeftButton, {}, centro(2, 2));
  QTest::mouseMove(vp, centro(3, 3));
  QTest::mouseMove(vp, centro(4, 4));
  EXPECT_EQ(gialle(), Rettangolo(2, 2, 4, 4));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, centro(4, 4));
  EXPECT_EQ(gialle(), Rettangolo(2, 2, 4, 4));
  EXPECT_EQ(passoSu(), Rettangolo(2, 2, 4, 4));

  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(5, 1));
  EXPECT_EQ(gialle(), Rettangolo(2, 2, 5, 1));
  EXPECT_EQ(passoSu(), Rettangolo(2, 2, 5, 1));

  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(6, 6));
  QTest::keyClick(g, Qt::Key_Down);
  EXPECT_EQ(gialle(), Rettangolo(7, 6, 7, 6));
  QTest::keyClick(g, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(gialle(), Rettangolo(7, 6, 7, 7));
  EXPECT_EQ(passoSu(), Rettangolo(7, 6, 7, 7));
}

// The digits of the marked cells read on their yellow: a contrast of at
// least 3 : 1 between digits and ground, as the unmarked cells have, at the
// tests' window size and at 1920 x 1080, in both languages.
TEST_F(CarburazioneTest, TheMarkedCellsDigitsReadOnTheirGround) {
  for (const QSize finestra : {QSize(1200, 800), QSize(1920, 1080)}) {
    for (int lingua : {0, 1}) {
      SCOPED_TRACE(testing::Message() << finestra.width() << "x" << finestra.height() << " language " << lingua);
      mdi->resize(finestra);
      Lingua(lingua);
      QApplication::processEvents();
      auto centro = [this](int r, int c) { return g->cellRect(r, c).center(); };
      kvrtest::Trascina(g->viewport(), {centro(2, 2), centro(3, 3), centro(4, 5)});
      const QImage im = g->viewport()->grab().toImage();
      ASSERT_EQ(kvrtest::CelleEvidenziate(*g, kvrtest::Giallo), kvrtest::Rettangolo(2, 2, 4, 5));
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c)
          EXPECT_GE(kvrtest::ContrastoCella(im, g->cellRect(r, c)), 3.0) << r << "," << c;
      if (finestra.width() == 1920) {
        EXPECT_TRUE(Fotografa(p, lingua == 0 ? "config-carburation-marked-en" : "config-carburation-marked-it"));
      }
    }
  }
}

TEST_F(CarburazioneTest, EscapeShowsTheHomeMenuAndCaptionsFollowTheLanguage) {
  EXPECT_EQ(p->get<gui::KqButton>("CmdSwitch2Retta")->Caption(), "Map to line");
  EXPECT_EQ(p->get<gui::Label>("Lblrpm")->Caption(), "rpm");
  EXPECT_EQ(p->get<gui::CheckBox>("ChkSpiana")->Caption(), "Flat map");
  Lingua(1);
  EXPECT_EQ(p->get<gui::KqButton>("CmdSwitch2Retta")->Caption(), "Mappa in retta");
  EXPECT_EQ(p->get<gui::KqButton>("CmdAccelera")->Caption(), "Tabella accelerazione");
  EXPECT_EQ(p->get<gui::CheckBox>("ChkSpiana")->Caption(), "Spiana");
  Lingua(0);
  int esc = 27;
  p->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

}  // namespace

namespace {

TEST_F(CarburazioneTest, MapToLineAsksThenPreparesTheLineWrite) {
  ModBlck::ByteConfigurazione[15] = 0x09;
  ModBlck::ModificheBlocco15 = {ParametroScrittura{5, 1, 0}, ParametroScrittura{6, 2, 0}};
  ModMain::OperazioneRichiesta = 7;
  p->CmdSwitch2Retta_Click();
  EXPECT_TRUE(scatole.empty());  // nothing at all while an operation is pending
  ModMain::OperazioneRichiesta = 0;
  Valore(1, 37, 1);
  p->CmdSwitch2Retta_Click();
  ASSERT_EQ(scatole.size(), 1u);  // the engine runs: entry 17 before any question
  EXPECT_EQ(scatole[0].buttons, msgbox::Buttons::Ok);
  Valore(1, 37, 0);
  risposta = msgbox::No;
  p->CmdSwitch2Retta_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposta = msgbox::Yes;
  p->CmdSwitch2Retta_Click();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 51);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[15], 0x0D);
  ASSERT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Indice, 73);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Valore, 0);
  EXPECT_EQ(ModBlck::ModificheBlocco15[0].Maschera, 0);
}

}  // namespace
