// The changeover page with the real main window: each handler's edits and
// code, the refusals and questions, refreshes that never write, clicks
// while an operation is pending, the delay grid's frame, the service chord.
#include <gtest/gtest.h>

#include <QTest>

#include "CommutazioneSupport.h"
#include "core/ModMain.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "pages/changeover/LogicaCommutazione.h"
#include "shell/FrmMisc.h"

using namespace cotest;

namespace {

class PaginaCommutazione : public CommutazioneTest {
 protected:
  void SetUp() override {
    CommutazioneTest::SetUp();
    mdi->SelezioneScheda(17);
    p = pagina();
    ASSERT_NE(p, nullptr);
    ModMain::OperazioneRichiesta = 0;
    scatole.clear();
  }
  // A user's choice: the item whose text is `testo` (or index when numeric
  // text is not found).
  void scegli(const char* combo, int indice) {
    ListeMarcate();
    ModMain::OperazioneRichiesta = 0;
    p->Cmb(combo)->setListIndex(-1);
    ListeMarcate();
    ModMain::OperazioneRichiesta = 0;
    p->Cmb(combo)->setListIndex(indice);
  }
  int indiceDi(const char* combo, const char* testo) {
    auto* c = p->Cmb(combo);
    for (int i = 0; i < c->ListCount(); ++i)
      if (c->List(i) == testo) return i;
    return -2;
  }
  // The window at `finestra` and the delay panel opened with its button.
  gui::FlexGrid* apriRitardi(QSize finestra) {
    mdi->resize(finestra);
    QApplication::processEvents();
    QTest::mouseClick(p->get<gui::KqButton>("CmdSwtchRitardo"), Qt::LeftButton);
    return p->GrdTemp();
  }
  changeover::FRM_KVRCommutazione* p = nullptr;
};

TEST_F(PaginaCommutazione, ShowsTheImage) {
  EXPECT_EQ(p->Cmb("CmbSwtchRpm")->Text().toStdString(), "2000");  // 1996 shown, first item >= it
  EXPECT_EQ(p->Cmb("CmbNumCilindri")->ListCount(), 8);
  EXPECT_EQ(p->Cmb("CmbNumCilindri")->Text().toStdString(), "4");
  EXPECT_EQ(p->Cmb("CmbSwtchTemp")->Text().toStdString(), "35");
  EXPECT_EQ(p->Cmb("CmbSwtchForce")->ListIndex(), 0);
  EXPECT_EQ(p->Cmb("CmbMinOn")->Text().toStdString(), "1");
  EXPECT_EQ(p->Cmb("cmbRiscaInj")->ListIndex(), 0);
  EXPECT_FALSE(p->control("ImgRiscInj")->Visible());
  EXPECT_EQ(p->Cmb("CmbSwtchRitardo")->Text().toStdString(), "5");
  EXPECT_EQ(p->GrdTemp()->TextMatrix(0, 1).toStdString(), "-10");
  EXPECT_EQ(p->GrdTemp()->TextMatrix(1, 8).toStdString(), "5");
  EXPECT_EQ(p->Cmb("CmbSogliaTensRpm")->Text().toStdString(), "1.5");
  EXPECT_TRUE(p->control("CmbSogliaTensRpm")->Visible());
  EXPECT_FALSE(p->control("CmbSogliaTensRpmOLD")->Visible());
  // Generation 2: two services items and two MultiAir items.
  EXPECT_EQ(p->Cmb("CmbServizi")->ListCount(), 2);
  EXPECT_EQ(p->Cmb("cmbMultiAir")->ListCount(), 2);
  EXPECT_FALSE(p->CaricamentoInCorso());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_TRUE(scatole.empty());
}

TEST_F(PaginaCommutazione, EveryRefreshOverATableOfImagesWritesNothing) {
  struct Caso {
    const char* nome;
    std::vector<std::tuple<int, int, int32_t>> valori;
    int32_t hardware;
  };
  const std::vector<Caso> casi = {
      {"base", {}, 2},
      {"rpm off, heater, multiair 2 blocked", {{3, 3, 65535}, {2, 5, 0x40}, {3, 50, 0x10}, {3, 33, 0x40}}, 1},
      {"9 cylinders, no wire", {{3, 1, 9}, {3, 33, 0x01}, {3, 42, 2}, {15, 71, 30}}, 0},
      {"values above every item", {{3, 36, 99999}, {3, 5, 9999}, {3, 43, 9999}, {15, 70, 999}, {15, 5, 0x80}}, 2},
      {"delays unequal, odd ms", {{6, 1, 2500}, {6, 3, 3500}}, 2},
      {"empty image", {}, 2},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ImmagineBase();
    if (std::string(c.nome) == "empty image")
      for (auto& b : ModBlck::BlocchiEcu) std::fill(b.Valori.begin(), b.Valori.end(), 0);
    for (const auto& [b, i, v] : c.valori) Valore(b, i, v);
    ModMain::TipoHardware = c.hardware;
    ListeMarcate();
    ModBlck::TramaScritturaBlocco6.clear();
    ModBlck::ComandoIniettori = 0;
    const auto b6 = ModBlck::BlocchiEcu[6].Valori;
    for (int volta = 0; volta < 2; ++volta) {
      p->AggiornaSelezioni();
      p->MonitorRiscInj();
      mdi->SelezioneScheda(17);
    }
    EXPECT_TRUE(ListeIntatte());
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_TRUE(ModBlck::TramaScritturaBlocco6.empty());
    EXPECT_EQ(ModBlck::ComandoIniettori, 0);
    EXPECT_EQ(ModBlck::BlocchiEcu[6].Valori, b6);
    EXPECT_FALSE(p->CaricamentoInCorso());
  }
  // The refused MultiAir mode met by the refreshes: one box after each.
  size_t multiAir = 0;
  for (const auto& s : scatole) multiAir += s.text.find("MultiAir") != std::string::npos;
  EXPECT_EQ(multiAir, scatole.size());
  EXPECT_GE(multiAir, 1u);
}

TEST_F(PaginaCommutazione, EachChoiceQueuesItsEditsAndCode) {
  struct Caso {
    const char* combo;
    const char* voce;
    int blocco;
    std::string lista;
    int32_t codice;
  };
  // F = 15000000 with 4 cylinders and 4 coils; kind 1: 15000000 too.
  const std::vector<Caso> casi = {
      {"CmbSwtchRpm", "1600", 3, "(9386,3,0)(9386,35,0)", 7},
      {"CmbSwtchRpm", "0", 3, "(65535,3,0)(65535,35,0)", 7},
      {"CmbMinOn", "1.5", 3, "(1496,36,0)", 7},
      {"CmbSwtchForce", "20", 3, "(20000,37,0)", 7},
      {"CmbSwitchSovrap", "100", 3, "(100,5,0)", 7},
      {"CmbTempoSeqInj", nullptr, 3, "", 7},
      {"CmbswitchDir", nullptr, 3, "(1,33,2)", 7},
      {"CmbNumBobine", "2", 3, "(2,0,0)(3753,3,0)", 7},
      {"CmbSogliaTensRpm", "2", 15, "(27,72,0)", 54},
      {"CmbMonoFuel", nullptr, 2, "(1,2,128)", 27},
      {"CmbEmergenza", nullptr, 3, "(1,50,4)", 7},
      {"CmbTempoAutoCalda", "60", 3, "(60,43,0)", 7},
      {"cmbStartStop", nullptr, 3, "(1,50,8)", 7},
      {"cmbValvetronik", nullptr, 15, "(1,5,8)", 54},
      {"cmbRiscaInj", "20", 15, "(20,71,0)", 54},
      {"cmbPartenzaCaldo", "60", 15, "(128,5,128)(60,70,0)", 54},
      {"CmbInjx12FiloRpm", nullptr, 3, "(2,42,0)(3750,35,0)(1,33,1)", 7},
      {"cmbMultiAir", nullptr, 15, "(64,5,64)", 57},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.combo);
    int i = c.voce ? indiceDi(c.combo, c.voce) : (std::string(c.combo) == "CmbInjx12FiloRpm" ? 2 : 1);
    if (std::string(c.combo) == "CmbTempoSeqInj") i = 1;
    ASSERT_GE(i, 0);
    scegli(c.combo, i);
    EXPECT_EQ(ModMain::OperazioneRichiesta, c.codice);
    const auto& l = c.blocco == 2 ? ModBlck::ModificheBlocco2
                                  : (c.blocco == 3 ? ModBlck::ModificheBlocco3 : ModBlck::ModificheBlocco15);
    if (!c.lista.empty()) {
      EXPECT_EQ(Descrivi(l), c.lista);
    }
    p->AggiornaSelezioni();
  }
  // MultiAir: the other mode's bit is cleared in the same write.
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(0,50,16)");
}

TEST_F(PaginaCommutazione, ServicesHeaterPairAndTemperatureShift) {
  scegli("CmbServizi", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 25);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco2), "(0,5,64)");
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(1,33,8)");
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco15), "(0,33,0)");
  // in 40 chosen with out 40 in the list: out stays; in 40 with out 30: 45.
  Valore(3, 45, 30);
  p->AggiornaSelezioni();
  scegli("cmbRiscaldatoreIn", indiceDi("cmbRiscaldatoreIn", "40"));
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(40,44,0)(45,45,0)");
  Valore(3, 44, 40);
  p->AggiornaSelezioni();
  scegli("cmbRiscaldatoreOut", indiceDi("cmbRiscaldatoreOut", "30"));
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(25,44,0)(30,45,0)");
  // A changeover temperature moves block 6's points in the image only.
  p->AggiornaSelezioni();
  scegli("CmbSwtchTemp", indiceDi("CmbSwtchTemp", "50"));
  EXPECT_EQ(ModMain::OperazioneRichiesta, 16);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(4,33,4)(50,2,0)");
  EXPECT_EQ(ModBlck::ValoreBlocco(6, 4), 50);
  EXPECT_EQ(ModBlck::ValoreBlocco(6, 0), 20);
  EXPECT_EQ(ModBlck::ValoreBlocco(6, 14), 125);
}

TEST_F(PaginaCommutazione, RefusalsAndQuestions) {
  // Key on: the cylinder count and the wire source are refused with a box.
  Valore(1, 37, 0x01);
  Valore(2, 0, 3);
  scegli("CmbNumCilindri", 5);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0].icon, msgbox::Icon::Critical);
  EXPECT_EQ(scatole[0].title, "KVR test");
  EXPECT_EQ(p->Cmb("CmbNumCilindri")->Text().toStdString(), "4");
  scegli("CmbInjx12FiloRpm", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(scatole.size(), 2u);
  EXPECT_EQ(p->Cmb("CmbInjx12FiloRpm")->ListIndex(), 0);
  // The injector model with the key on: No redraws, Yes writes 57.
  risposte = {msgbox::No};
  scegli("CmbTipoInj", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  risposte = {msgbox::Yes};
  scegli("CmbTipoInj", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 57);
  EXPECT_EQ(ModBlck::ModificheBlocco3.size(), 5u);
  EXPECT_EQ(ModBlck::ModificheBlocco3[0].Indice, 4);
  EXPECT_EQ(ModBlck::ModificheBlocco15.size(), 1u);
  // The fuel: No writes the bit alone; Yes then Cancel redraws.
  risposte = {msgbox::No};
  scegli("CmbTipoAlim", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(1,33,32)");
  risposte = {msgbox::Yes, msgbox::Cancel};
  scegli("CmbTipoAlim", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Cmb("CmbTipoAlim")->ListIndex(), 0);
  // A template that does not exist: redraw, nothing queued.
  risposte = {msgbox::Ok};
  scegli("CmbConfSistema", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(PaginaCommutazione, CylinderChangePreparesOperation13) {
  scegli("CmbNumCilindri", 5);  // 6 cylinders
  EXPECT_EQ(ModMain::OperazioneRichiesta, 13);
  EXPECT_EQ(ModBlck::ComandoIniettori, 2);
  EXPECT_EQ(ModBlck::IniettoreScelto, 6);
  EXPECT_EQ(ModBlck::ValoriBlocco3Cilindri[0], 6);
  EXPECT_EQ(ModBlck::ValoriBlocco3Cilindri[3], 15000000 / 1996);
  EXPECT_EQ(ModMain::RiferimentoBlocco3.Valori[1], 6);
  ModBlck::ComandoIniettori = 0;
}

TEST_F(PaginaCommutazione, ClicksWhilePendingDoNothing) {
  for (const char* c : {"CmbSwtchRpm", "CmbMinOn", "CmbNumCilindri", "CmbServizi", "CmbTipoInj", "cmbMultiAir",
                        "CmbConfSistemaId"}) {
    SCOPED_TRACE(c);
    ListeMarcate();
    ModMain::OperazioneRichiesta = 99;
    p->Cmb(c)->setListIndex(p->Cmb(c)->ListIndex() == 1 ? 0 : 1);
    EXPECT_TRUE(ListeIntatte());
    EXPECT_EQ(ModMain::OperazioneRichiesta, 99);
  }
  // The delay combo builds its frame; the request is refused, the grid
  // keeps the edit until the next refresh.
  ModBlck::TramaScritturaBlocco6.clear();
  p->Cmb("CmbSwtchRitardo")->setListIndex(3);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 99);
  EXPECT_EQ(ModBlck::TramaScritturaBlocco6.size(), 37u);
  EXPECT_EQ(p->GrdTemp()->TextMatrix(1, 3), p->Cmb("CmbSwtchRitardo")->List(3));
  ModMain::OperazioneRichiesta = 0;
  p->AggiornaSelezioni();
  EXPECT_EQ(p->GrdTemp()->TextMatrix(1, 3).toStdString(), "5");
  EXPECT_TRUE(scatole.empty());
}

TEST_F(PaginaCommutazione, DelayComboWritesTheWholeTable) {
  scegli("CmbSwtchRitardo", indiceDi("CmbSwtchRitardo", "10"));
  ASSERT_EQ(ModMain::OperazioneRichiesta, 14);
  BloccoEcu atteso = ModBlck::BlocchiEcu[6];
  std::vector<int32_t> t, s(8, 10);
  for (int k = 0; k < 8; ++k) t.push_back(-10 + 15 * k);
  EXPECT_EQ(ModBlck::TramaScritturaBlocco6, changeover::TramaRitardi(atteso, t, s));
  // A grid cell that holds no number builds no frame.
  ModMain::OperazioneRichiesta = 0;
  ModBlck::TramaScritturaBlocco6.clear();
  p->GrdTemp()->setTextMatrix(0, 4, "");
  p->Cmb("CmbSwtchRitardo")->setListIndex(0);
  EXPECT_TRUE(ModBlck::TramaScritturaBlocco6.empty());
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

TEST_F(PaginaCommutazione, ServiceChordAndEsc) {
  int k = 88;
  p->Form_KeyUp(k, 7);
  EXPECT_TRUE(p->control("Frame1")->Visible());
  EXPECT_EQ(ModMain::ControlliNascostiVisibili, 1);
  k = 65;
  p->Form_KeyUp(k, 7);
  EXPECT_FALSE(p->control("Frame1")->Visible());
  // The raw flags write their single bit.
  ListeMarcate();
  p->Chk("Check2", 3)->setValue(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(1,33,8)");
  ModMain::OperazioneRichiesta = 0;
  p->Chk("Check5", 1)->setValue(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 27);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco2), "(1,5,64)");
  ModMain::OperazioneRichiesta = 0;
  k = 27;
  p->Form_KeyUp(k, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(PaginaCommutazione, HeatingLampAndOldSensitivityByGeneration) {
  Valore(15, 71, 30);
  p->AggiornaSelezioni();
  EXPECT_TRUE(p->control("ImgRiscInj")->Visible());
  Valore(1, 37, 0x80);
  p->MonitorRiscInj();
  EXPECT_EQ(p->ColoreLampadaRiscaldamento(), 0x80FF80u);
  Valore(1, 37, 0);
  p->MonitorRiscInj();
  EXPECT_EQ(p->ColoreLampadaRiscaldamento(), 0xC0C0C0u);
  ModMain::TipoHardware = 0;
  Valore(15, 5, 0x04);
  p->AggiornaSelezioni();
  EXPECT_TRUE(p->control("CmbSogliaTensRpmOLD")->Visible());
  EXPECT_EQ(p->Cmb("CmbSogliaTensRpmOLD")->ListIndex(), 1);
  EXPECT_EQ(p->Cmb("CmbServizi")->ListCount(), 3);
  EXPECT_EQ(p->Cmb("cmbMultiAir")->ListCount(), 3);
}

}  // namespace

namespace {

TEST_F(PaginaCommutazione, GridSteppingQueuesTheFrameOnceAtTheStop) {
  p->CmdSwtchRitardo_Click();
  auto* g = p->GrdTemp();
  g->setCol(2);
  g->setRow(1);
  ModBlck::TramaScritturaBlocco6.clear();
  p->GrdTemp_KeyDown(107, 0);  // keypad +: one step at the press
  EXPECT_EQ(g->TextMatrix(1, 2).toStdString(), "6");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << "nothing queued while the key is held";
  p->GrdTemp_KeyDown(107, 0);  // the keyboard's auto-repeat starts no second loop
  p->GrdTemp_KeyUp(107);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 14);
  EXPECT_EQ(ModBlck::TramaScritturaBlocco6.size(), 37u);
  ModMain::OperazioneRichiesta = 0;
  // Shift steps by ten, within 0..180 s; the temperature row within -20..120.
  g->setTextMatrix(1, 2, "178");
  p->GrdTemp_KeyDown(187, 1);
  p->GrdTemp_KeyUp(187);
  EXPECT_EQ(g->TextMatrix(1, 2).toStdString(), "180");
  ModMain::OperazioneRichiesta = 0;
  g->setRow(0);
  g->setTextMatrix(0, 2, "-15");
  p->GrdTemp_KeyDown(189, 1);
  p->GrdTemp_KeyUp(189);
  EXPECT_EQ(g->TextMatrix(0, 2).toStdString(), "-20");
  ModMain::OperazioneRichiesta = 0;
  // Other keys do nothing.
  p->GrdTemp_KeyDown(65, 0);
  p->GrdTemp_KeyUp(65);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
}

}  // namespace

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "gui/OptionButton.h"
#include "gui/TextBox.h"
#include "gui/KqButton.h"
#include "maps/FrmEnterValue.h"
#include "support/CelleEvidenziate.h"

namespace {

// The value dialog answered as the user would: a number, an operation, Enter.
void rispondiDialogo(const char* testo, int operazione) {
  QTimer::singleShot(50, [=] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<maps::FrmEnterValue*>(w); d && d->isVisible()) {
        d->OptTipoOper(operazione)->setValue(true);
        d->TxtValue()->setText(testo);
        d->Conferma();
        return;
      }
  });
}

// The yellow cell is the only mark of the delay grid and the one the keys
// change, after a click, a drag (it stays where the press was), a
// shift-click or an arrow key, also when the selection's end lies on the
// temperature row.
TEST_F(PaginaCommutazione, TheYellowCellIsTheCellTheKeysChange) {
  using kvrtest::Rettangolo;
  auto* apri = p->get<gui::KqButton>("CmdSwtchRitardo");
  QTest::mouseClick(apri, Qt::LeftButton, {}, apri->rect().center());
  auto* g = p->GrdTemp();
  ASSERT_TRUE(g->isVisible());
  QWidget* vp = g->viewport();
  auto centro = [g](int r, int c) { return g->cellRect(r, c).center(); };
  auto segnate = [g] { return kvrtest::CelleGialleOSelezionate(*g); };
  auto piu = [g] {
    return kvrtest::CelleCambiateDa(*g, [g] {
      QTest::keyClick(g, Qt::Key_Plus, Qt::KeypadModifier);
      ModMain::OperazioneRichiesta = 0;
    });
  };
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 2));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 5));
  EXPECT_EQ(segnate(), Rettangolo(1, 5, 1, 5));
  EXPECT_EQ(piu(), Rettangolo(1, 5, 1, 5));
  kvrtest::Trascina(vp, {centro(1, 3), centro(1, 4), centro(1, 6)});
  EXPECT_EQ(segnate(), Rettangolo(1, 3, 1, 3));
  EXPECT_EQ(piu(), Rettangolo(1, 3, 1, 3));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(1, 8));
  EXPECT_EQ(segnate(), Rettangolo(1, 3, 1, 3));
  EXPECT_EQ(piu(), Rettangolo(1, 3, 1, 3));
  QTest::keyClick(g, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(g->RowSel(), 0);
  EXPECT_EQ(segnate(), Rettangolo(1, 3, 1, 3));
  EXPECT_EQ(piu(), Rettangolo(1, 3, 1, 3));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(1, 7));
  QTest::keyClick(g, Qt::Key_Left);
  EXPECT_EQ(segnate(), Rettangolo(1, 6, 1, 6));
  EXPECT_EQ(piu(), Rettangolo(1, 6, 1, 6));
}

TEST_F(PaginaCommutazione, EnterOpensTheValueDialogAndLimitsTheCell) {
  p->CmdSwtchRitardo_Click();
  auto* g = p->GrdTemp();
  g->setCol(3);
  g->setRow(1);
  g->setTextMatrix(1, 3, "150");
  rispondiDialogo("50", 1);  // percentage +50: 225, limited to 180
  p->GrdTemp_KeyUp(13);
  EXPECT_EQ(g->TextMatrix(1, 3).toStdString(), "180");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 14);
  ModMain::OperazioneRichiesta = 0;
  g->setRow(0);
  rispondiDialogo("-30", 2);  // absolute -30 on a temperature: -20
  p->GrdTemp_KeyUp(13);
  EXPECT_EQ(g->TextMatrix(0, 3).toStdString(), "-20");
  EXPECT_EQ(ModMain::OperazioneRichiesta, 14);
}

}  // namespace

namespace {

TEST_F(PaginaCommutazione, WithoutAnRpmItemCoilsAndSourceKeepTheRpmShown) {
  // An image value above every item: the rpm list shows nothing.
  Valore(3, 3, 3000);  // 15000000 / 3000 = 5000, less 2: 4998 rpm
  p->AggiornaSelezioni();
  ASSERT_EQ(p->Cmb("CmbSwtchRpm")->ListIndex(), -1);
  scegli("CmbNumBobine", 1);  // 2 coils: F = 7500000
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(2,0,0)(" + std::to_string(7500000 / 4998) + ",3,0)");
  p->AggiornaSelezioni();
  scegli("CmbInjx12FiloRpm", 2);  // kind 2: 7500000
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(2,42,0)(" + std::to_string(7500000 / 4998) + ",35,0)(1,33,1)");
  // The rpm off and no item: the period stays what the ECU holds.
  Valore(3, 3, 65535);
  Valore(3, 35, 65535);
  p->AggiornaSelezioni();
  p->Cmb("CmbSwtchRpm")->Clear();
  scegli("CmbNumBobine", 1);
  EXPECT_EQ(Descrivi(ModBlck::ModificheBlocco3), "(2,0,0)(65535,3,0)");
}

}  // namespace

#include <QDir>
#include <QTemporaryDir>

#include "gui/ListBox.h"
#include "maps/compensation/FrmSelezAlim.h"
#include "platform/TextFile.h"

namespace {

// The fuel dialog answered: the item chosen, then OK (or the cancel button).
void rispondiAlimentazione(int voce, bool ok) {
  QTimer::singleShot(50, [=] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<maps::FrmSelezAlim*>(w); d && d->isVisible()) {
        d->CmbAlim()->setListIndex(voce);
        if (ok) d->Command1_Click(); else d->CmdAnnulla_Click();
        return;
      }
  });
}

TEST_F(PaginaCommutazione, FuelChangeThroughTheTemplateDialog) {
  QTemporaryDir lng;
  const std::string salvata = ModMain::PercorsoBase, suffisso = ModMain::SuffissoModelloConfigurazione;
  ModMain::PercorsoBase = lng.path().toStdString();
  ModMain::SuffissoModelloConfigurazione = ".xqn";
  QDir(lng.path()).mkdir("lng");
  platform::writeFileBytes(lng.path().toStdString() + "/lng/CNG template.xqn", "[BLK_6]\r\n");
  Valore(15, 47, 11);
  p->AggiornaSelezioni();
  // Cancel in the dialog: nothing queued, the page redrawn.
  risposte = {msgbox::Yes, msgbox::Ok};
  rispondiAlimentazione(1, false);
  scegli("CmbTipoAlim", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(p->Cmb("CmbTipoAlim")->ListIndex(), 0);
  // A template without its file: nothing.
  risposte = {msgbox::Yes, msgbox::Ok};
  rispondiAlimentazione(0, true);
  scegli("CmbTipoAlim", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // The CNG template taken: operation 18 loads it.
  risposte = {msgbox::Yes, msgbox::Ok};
  rispondiAlimentazione(1, true);
  ModMain::SuffissoTitolo = " - old";
  scegli("CmbTipoAlim", 1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 18);
  EXPECT_EQ(ModMain::FileConfigurazioneDaCaricare, lng.path().toStdString() + "/lng/CNG template.xqn");
  EXPECT_TRUE(ModMain::SuffissoTitolo.empty());
  ModMain::PercorsoBase = salvata;
  ModMain::SuffissoModelloConfigurazione = suffisso;
  ModMain::FileConfigurazioneDaCaricare.clear();
}

}  // namespace

namespace {

// The delay grid keeps both its rows in sight: a click on a delay and a
// held "+" or "-" (real key events) step the cell without scrolling the
// temperature row away, at every size the main window gives the page.
TEST_F(PaginaCommutazione, DelayGridKeepsItsTemperatureRowInSightWhileStepping) {
  for (const QSize finestra : {QSize(1200, 800), QSize(823, 682), QSize(1366, 768), QSize(1600, 1000),
                               QSize(1920, 1080), QSize(1024, 700)}) {
    SCOPED_TRACE(testing::Message() << finestra.width() << "x" << finestra.height());
    gui::FlexGrid* g = apriRitardi(finestra);
    ASSERT_TRUE(g->isVisible());
    for (int c : {1, 5, 8}) {
      const QRect cella = g->cellRect(1, c);
      ASSERT_FALSE(cella.isEmpty());
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cella.center());
      ASSERT_EQ(g->Row(), 1);
      ASSERT_EQ(g->Col(), c);
      QTest::keyClick(g, Qt::Key_Plus);
      QTest::keyClick(g, Qt::Key_Minus);
      EXPECT_EQ(g->TopRow(), 0);
      const QRect temperatura = g->cellRect(0, c);
      EXPECT_FALSE(temperatura.isEmpty());
      EXPECT_TRUE(g->viewport()->rect().contains(temperatura)) << "temperature row outside the grid";
      EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(1, c))) << "delay row outside the grid";
    }
    QTest::mouseClick(p->get<gui::KqButton>("CMD_Close"), Qt::LeftButton);
  }
}


TEST_F(PaginaCommutazione, DelayGridKeepsItsFirstBreakpointInSightWhenTheLastIsClicked) {
  // Column widths rounded to pixels one by one can add up past the grid by
  // a pixel or two at some window widths; the grid then scrolls the first
  // breakpoint away when the last one is clicked. Every width a user can
  // give the window, in steps.
  for (int larghezza = 780; larghezza <= 1920; larghezza += 29) {
    const QSize finestra(larghezza, std::max(400, larghezza * 9 / 16));
    SCOPED_TRACE(testing::Message() << finestra.width() << "x" << finestra.height());
    gui::FlexGrid* g = apriRitardi(finestra);
    ASSERT_TRUE(g->isVisible());
    const QRect ultima = g->cellRect(1, 8).intersected(g->viewport()->rect());
    ASSERT_FALSE(ultima.isEmpty());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ultima.center());
    ASSERT_EQ(g->Col(), 8);
    EXPECT_EQ(g->LeftCol(), 1);
    EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(0, 1))) << "first breakpoint outside the grid";
    EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(1, 8))) << "last breakpoint outside the grid";
    QTest::mouseClick(p->get<gui::KqButton>("CMD_Close"), Qt::LeftButton);
  }
}

}  // namespace
