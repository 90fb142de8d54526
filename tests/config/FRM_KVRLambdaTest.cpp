// The lambda page with the real main window: its lists from the staged
// configuration INI, the image shown on every control, a model choice's
// block 3 and 52-record block 11 lists, the signal kinds and filter, the
// level boxes' Enter path (and nothing replaced while an operation is
// pending), the emulation switch refused under OBD, the delay, the table's
// +/- loop ending in one write, and the captions.
#include <gtest/gtest.h>

#include <QTest>

#include "ConfigPagineSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/LiveData.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Label.h"
#include "gui/TextBox.h"
#include "pages/config/FRM_KVRLambda.h"
#include "support/CelleEvidenziate.h"

namespace {

using configtest::PaginaTest;

class LambdaTest : public ::testing::Test, public PaginaTest {
 protected:
  void SetUp() override {
    Prepara();
    Valore(2, 2, 0x10);
    Valore(3, 38, 2);
    for (int i = 0; i < 12; ++i) Valore(11, i, 500 * (i + 1));
    for (int i = 0; i < 4; ++i) Valore(11, 12 + i, 1000 * (i + 1));
    for (int i = 16; i < 64; ++i) Valore(11, i, 51);
    Valore(11, 64, 1500);
    Valore(11, 65, 51);
    Valore(11, 66, 26);
    Valore(11, 67, 50);
    Valore(11, 68, 9);
    Valore(11, 69, 1);
    Valore(11, 70, 0x35);
    Valore(12, 1, 11);
    p = kvrtest::MostraPagina<config::FRM_KVRLambda>(*mdi, 14, "FRM_KVRLambda");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { Chiudi(); }
  void scegli(const char* nome, int i) {
    ModMain::OperazioneRichiesta = 0;
    p->Combo(nome)->setListIndex(i);
  }
  config::FRM_KVRLambda* p = nullptr;
};

TEST_F(LambdaTest, ShowsTheImage) {
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Combo("CmbSondaSel")->ListIndex(), 2);
  EXPECT_EQ(p->Combo("CmbSondaSel")->List(0), "Off");
  EXPECT_EQ(p->Combo("CmbSonda1")->ListIndex(), 1);
  EXPECT_EQ(p->Combo("CmbSonda2")->ListIndex(), -1);  // 0x35: kind 5
  EXPECT_EQ(p->Combo("CmbFiltro")->ListIndex(), 3);
  EXPECT_EQ(p->Combo("CmbRitardo")->Text(), "2");  // first at least 1.5 s
  EXPECT_EQ(p->Combo("CmbAbilEmula")->ListIndex(), 1);
  EXPECT_EQ(p->Livello("TxtEmulLevAltoAnte")->Text(), "1");
  EXPECT_EQ(p->Livello("TxtEmulLevBassoAnte")->Text(), "0,51");
  EXPECT_EQ(p->Livello("TxtEmulLevAltoPost")->Text(), "0,98");
  EXPECT_TRUE(p->Livello("TxtEmulLevAltoAnte")->isEnabled());
  EXPECT_EQ(p->Griglia("GrdEmul")->TextMatrix(0, 0), "1");
  EXPECT_EQ(p->Griglia("GrdRpm")->TextMatrix(0, 11), "6000");
  EXPECT_EQ(p->Griglia("GrdBar")->TextMatrix(3, 0), "4000");
  EXPECT_FALSE(p->Offset());
  // Model 5: offset display, front levels off; no sensor: everything off.
  Valore(3, 38, 5);
  p->AggiornaSelezioni();
  EXPECT_TRUE(p->Offset());
  EXPECT_EQ(p->Griglia("GrdEmul")->TextMatrix(0, 0), "-76");
  EXPECT_FALSE(p->Livello("TxtEmulLevAltoAnte")->isEnabled());
  EXPECT_TRUE(p->Livello("TxtEmulLevAltoPost")->isEnabled());
  Valore(3, 38, 0);
  Valore(12, 1, 3);
  p->AggiornaSelezioni();
  EXPECT_FALSE(p->Griglia("GrdEmul")->isEnabled());
  EXPECT_FALSE(p->Combo("CmbFiltro")->isEnabled());
  EXPECT_FALSE(p->Combo("CmbRitardo")->isEnabled());
  EXPECT_FALSE(p->control("CmbAbilEmula")->Visible());
  EXPECT_TRUE(p->control("LblAdatAttiva")->Visible());
}

TEST_F(LambdaTest, ModelChoiceWritesTheIdThresholdsAndTable) {
  scegli("CmbSondaSel", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 41);
  ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Indice, 38);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Valore, 1);
  const auto& l = ModBlck::ModificheBlocco11;
  ASSERT_EQ(l.size(), 52u);
  EXPECT_EQ(l[0].Indice, 65);
  EXPECT_EQ(l[0].Valore, 30);  // 600 mV
  EXPECT_EQ(l[1].Valore, 14);  // 300 mV
  EXPECT_EQ(l[4].Indice, 16);
  EXPECT_EQ(l[51].Indice, 63);
  EXPECT_EQ(l[51].Valore, 22);  // (30 - 14) / 2 + 14
  // No sensor: thresholds of 0 mV give counts of 0, never 255; cells 127.
  scegli("CmbSondaSel", 0);
  EXPECT_EQ(l[0].Valore, 0);
  EXPECT_EQ(l[4].Valore, 127);
  // While an operation is pending nothing is replaced.
  ModMain::OperazioneRichiesta = 28;
  p->Combo("CmbSondaSel")->setListIndex(4);
  EXPECT_EQ(l[4].Valore, 127);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
}

TEST_F(LambdaTest, SignalKindsFilterDelayAndSwitch) {
  scegli("CmbSonda2", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 40);
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 0x31);
  scegli("CmbFiltro", 1);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 0x15);
  scegli("CmbRitardo", 4);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Indice, 64);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 5000);
  scegli("CmbAbilEmula", 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 0x10);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 0);
  Valore(2, 2, 0x14);
  p->AggiornaSelezioni();
  scegli("CmbAbilEmula", 0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(scatole.size(), 1u);
}

TEST_F(LambdaTest, LevelEnterSendsTheCountAndWaitsWhileAnOperationIsPending) {
  gui::TextBox* t = p->Livello("TxtEmulLevAltoAnte");
  t->setText("1.5");
  EXPECT_EQ(t->BackColor(), 0x00FFFFu);
  int k = 65;
  p->Livello_KeyUp(t, k);
  EXPECT_EQ(t->Text(), "1,5");  // the other separator turned at once
  ModMain::OperazioneRichiesta = 28;
  p->Livello_KeyUp(t, 13);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  EXPECT_EQ(t->BackColor(), 0x00FFFFu);  // still marked, nothing replaced
  ModMain::OperazioneRichiesta = 0;
  p->Livello_KeyUp(t, 13);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 40);
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Indice, 65);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 77);
  EXPECT_EQ(t->Text(), "1,5");
  // A high level below its low partner takes the partner's value.
  ModMain::OperazioneRichiesta = 0;
  gui::TextBox* alto = p->Livello("TxtEmulLevAltoPost");
  alto->setText("0,1");
  p->Livello_KeyUp(alto, 13);
  EXPECT_EQ(ModBlck::ModificheBlocco11[0].Valore, 9);
  // An empty level: message entry 2, nothing sent.
  ModMain::OperazioneRichiesta = 0;
  alto->setText("");
  p->Livello_KeyUp(alto, 13);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(scatole.empty());
}

TEST_F(LambdaTest, HeldPlusStepsTheCellsAndEndsInOneWrite) {
  gui::FlexGrid* g = p->Griglia("GrdEmul");
  g->setFocus();
  g->setCol(0);
  g->setRow(0);
  g->setColSel(1);
  g->setRowSel(0);
  p->Griglia_KeyDown(g, 107, 0);
  EXPECT_TRUE(p->RipetizioneAttiva());
  EXPECT_EQ(g->TextMatrix(0, 0), "1,01");
  EXPECT_EQ(g->TextMatrix(0, 1), "1,01");
  EXPECT_EQ(g->TextMatrix(1, 0), "1");
  // Held until the repeat has stepped once more, however late its timer
  // comes on a busy machine.
  ASSERT_TRUE(QTest::qWaitFor([g] { return g->TextMatrix(0, 0) != "1,01"; }, 10000));
  p->Griglia_KeyUp(g, 107);
  EXPECT_FALSE(p->RipetizioneAttiva());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 40);
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 48u);
  EXPECT_GE(ModBlck::ModificheBlocco11[0].Valore, 52);
  EXPECT_EQ(ModBlck::ModificheBlocco11[1].Valore, 51);
  // An axis breakpoint stops at its neighbour.
  ModMain::OperazioneRichiesta = 0;
  gui::FlexGrid* r = p->Griglia("GrdRpm");
  r->setRow(0);
  r->setCol(10);
  p->Griglia_KeyDown(r, 187, 1);
  p->Griglia_KeyUp(r, 187);
  EXPECT_EQ(r->TextMatrix(0, 10), "6000");
  ASSERT_EQ(ModBlck::ModificheBlocco11.size(), 12u);
  EXPECT_EQ(ModBlck::ModificheBlocco11[10].Valore, 6000);
  // A loop ending while an operation is pending is dropped.
  ModMain::OperazioneRichiesta = 27;
  ModBlck::ModificheBlocco11 = {};
  p->Griglia_KeyDown(r, 187, 0);
  EXPECT_FALSE(p->RipetizioneAttiva());
  EXPECT_TRUE(ModBlck::ModificheBlocco11.empty());
}

// The emulation table marks the current cell yellow and a range in the
// selection colour; the plus key then changes exactly the marked cells,
// however the user reached them.
TEST_F(LambdaTest, TheMarkedCellsAreTheCellsThePlusKeyChanges) {
  using kvrtest::Rettangolo;
  gui::FlexGrid* g = p->Griglia("GrdEmul");
  ASSERT_TRUE(g->isVisible());
  ASSERT_TRUE(g->isEnabled());
  QWidget* vp = g->viewport();
  auto centro = [g](int r, int c) { return g->cellRect(r, c).center(); };
  auto segnate = [g] { return kvrtest::CelleGialleOSelezionate(*g); };
  auto piu = [this, g] {
    return kvrtest::CelleCambiateDa(*g, [this, g] {
      QTest::keyClick(g, Qt::Key_Plus, Qt::KeypadModifier);
      EXPECT_FALSE(p->RipetizioneAttiva());
      ModMain::OperazioneRichiesta = 0;
    });
  };
  // The grid shows its marks while it has the focus, which a click gives it.
  mdi->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get()));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 1));
  ASSERT_TRUE(g->hasFocus());
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(2, 4));
  EXPECT_EQ(segnate(), Rettangolo(2, 4, 2, 4));
  EXPECT_EQ(piu(), Rettangolo(2, 4, 2, 4));
  kvrtest::Trascina(vp, {centro(0, 2), centro(1, 3), centro(2, 5)});
  EXPECT_EQ(segnate(), Rettangolo(0, 2, 2, 5));
  EXPECT_EQ(piu(), Rettangolo(0, 2, 2, 5));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(2, 1));
  EXPECT_EQ(segnate(), Rettangolo(0, 2, 2, 1));
  EXPECT_EQ(piu(), Rettangolo(0, 2, 2, 1));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(0, 8));
  QTest::keyClick(g, Qt::Key_Right);
  EXPECT_EQ(segnate(), Rettangolo(0, 9, 0, 9));
  QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(segnate(), Rettangolo(0, 9, 1, 9));
  EXPECT_EQ(piu(), Rettangolo(0, 9, 1, 9));
}

TEST_F(LambdaTest, LiveOutputsMarkerAndLanguage) {
  auto& f = ModBlck::ValoriFiltrati();
  f.assign(60, 0);
  f[38] = 450;
  f[39] = 1234;
  Valore(1, 32, 2600);
  Valore(1, 48, 500);
  // Hidden until placed: at its design place it would cover the table's caption.
  EXPECT_FALSE(p->control("PctGrdLambda")->Visible());
  p->AggiornaVisualizzazioniLambda();
  EXPECT_TRUE(p->control("PctGrdLambda")->Visible());
  EXPECT_EQ(p->get<gui::Label>("TxtLambdaOut1")->Caption(), "0,450");
  EXPECT_EQ(p->get<gui::Label>("TxtLambdaOut2")->Caption(), "1,234");
  gui::FlexGrid* e = p->Griglia("GrdEmul");
  const gui::Control* m = p->control("PctGrdLambda");
  EXPECT_NEAR(m->Left(), e->Left() + e->ColWidth(0) * 4 + 15, 1);
  EXPECT_NEAR(m->Top(), e->Top() + 15, 1);
  EXPECT_EQ(p->get<gui::Label>("LblAnte")->Caption(), "Front");
  // The table's rows hold the manifold pressure in mbar, as block 1 value 48.
  EXPECT_EQ(p->Griglia("GrdTitolo")->TextMatrix(0, 0), "mbar / rpm");
  Lingua(1);
  mdi->SelezioneScheda(14);
  EXPECT_EQ(p->get<gui::Label>("LblAnte")->Caption(), "Anteriore");
  EXPECT_EQ(p->Combo("CmbAbilEmula")->List(1), "Attivo");
  EXPECT_EQ(p->Combo("CmbAbilEmula")->ListIndex(), 1);
  EXPECT_EQ(p->Griglia("GrdTitolo")->TextMatrix(0, 0), "mbar / giri");
  // The filter list in the page's language all through: its own "off" and
  // the INI's strengths, which are the same in every language.
  QStringList filtri;
  for (int i = 0; i < p->Combo("CmbFiltro")->ListCount(); ++i) filtri << p->Combo("CmbFiltro")->List(i);
  EXPECT_EQ(filtri, (QStringList{"Disattivo", "1", "2", "3", "4"}));
  EXPECT_EQ(p->Combo("CmbFiltro")->ListIndex(), 3) << "the filter the ECU holds stays chosen";
}

}  // namespace
