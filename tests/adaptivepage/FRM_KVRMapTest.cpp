// The adaptive map page with the real main window, offscreen: the dispatch
// order, one operation per tick and none while a code is pending, the read
// rotation, refreshes that mark nothing, the writes that check what they
// write, the edit mode, the views and their colours, the expert view, the
// resize, the language reload, and the sound cue with a recording player.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "adaptive/FRM_KVRMap.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "LettoreRegistrato.h"
#include "obd/DizionarioReale.h"
#include "platform/TextFile.h"
#include "shell/RegistroLingua.h"
#include "support/FinestraPagine.h"
#include "support/CelleEvidenziate.h"
#include "support/TestStage.h"
#include "support/ValoreImmagine.h"
#include "support/DefinizioniStage.h"

void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

void valoreMappa(int blocco, int indice, int32_t v) { kvrtest::ValoreImmagine(blocco, indice, v); }

std::string tabellaDi(uint8_t v) { return std::string(240, static_cast<char>(v)); }

class FRM_KVRMapTest : public ::testing::Test, public kvrtest::FinestraPagine {
 protected:
  void SetUp() override {
    Inizia();
    RispondiSiNo(risposta);
    kvrtest::CaricaDefinizioniEConfigurazione(kvrtest::CartellaStage());
    ModBlck::ByteConfigurazione = {};
    ModBlck::TabellaTBenzExt.clear();
    ModBlck::TabellaTGasExt.clear();
    ModBlck::TabellaTRisultExt.clear();
    ModBlck::TabellaTIstoExt.clear();
    ModBlck::MascheraCelleBloccate = std::string(30, '\0');
    ModMain::FileSuonoOk = kvrtest::CartellaStage() + "/snd/sample_ok.wav";
    ModMain::FileSuonoCampionamento = kvrtest::CartellaStage() + "/snd/sampling_run.wav";
    valoreMappa(3, 49, 20);
    valoreMappa(3, 51, 4);
    dizionarioReale().current = 0;
    Apri({RegistraPagine_adaptive}, OpzioniDizionarioReale());
    p = dynamic_cast<adaptive::FRM_KVRMap*>(mdi->Form("FRM_KVRMap"));
    ASSERT_NE(p, nullptr);
    // The page's clock stands still unless a test moves it; it starts
    // where the load left it, so the first read of the run is due.
    orologio = ModGlobFunct::TempoMicrosecondi() + 1;
    p->Orologio = [this] { return orologio; };
    mdi->SelezioneScheda(6);
    ModMain::OperazioneRichiesta = 0;
    primaLettura = tick();
    ModMain::OperazioneRichiesta = 0;
  }
  void TearDown() override { Chiudi(); }
  // One tick with the clock standing still: no periodic read falls due.
  int32_t tick() {
    p->GestioneMAP();
    return ModMain::OperazioneRichiesta;
  }
  gui::KqButton* tasto(const char* n) const { return p->get<gui::KqButton>(n); }
  gui::ComboBox* lista(const char* n) const { return p->get<gui::ComboBox>(n); }
  gui::CheckBox* spunta(const char* n) const { return p->get<gui::CheckBox>(n); }
  gui::FlexGrid* griglia() const { return p->Griglia(); }
  void clic(const char* n) { tasto(n)->click(); }
  std::vector<std::string> segnati() const {
    std::vector<std::string> v;
    for (const auto& n : adaptive::FRM_KVRMap::OrdineDispatch())
      if (p->control(n)->Tag() != "0") v.push_back(n);
    return v;
  }
  void seleziona(int r1, int c1, int r2, int c2) {
    griglia()->setRow(r1);
    griglia()->setCol(c1);
    griglia()->setRowSel(r2);
    griglia()->setColSel(c2);
  }

  double orologio = 0;
  int32_t primaLettura = 0;
  msgbox::Answer risposta = msgbox::Yes;
  adaptive::FRM_KVRMap* p = nullptr;
};

TEST_F(FRM_KVRMapTest, ServesOneMarkPerTickInItsOrderAndNoneWhileACodeIsPending) {
  ModBlck::ByteConfigurazione[12] = 2;
  ModBlck::ByteConfigurazione[13] = 0;
  clic("cmtargetup");
  clic("cmdtempostabilitadown");
  EXPECT_EQ(segnati(), (std::vector<std::string>{"cmdtempostabilitadown", "cmtargetup"}));
  // The stability time goes first: longer (the button writes byte + 1).
  EXPECT_EQ(tick(), 28);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[12], 3);
  // Nothing more while the code waits.
  ModBlck::ByteConfigurazioneScrittura = {};
  EXPECT_EQ(tick(), 28);
  EXPECT_EQ(segnati(), std::vector<std::string>{"cmtargetup"});
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 0);
  ModMain::OperazioneRichiesta = 0;
  EXPECT_EQ(tick(), 28);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 1);
  EXPECT_TRUE(segnati().empty());

  // The steps keep within the limits and write the byte all the same.
  struct Caso {
    const char* tasto;
    int byte;
    uint8_t prima, dopo;
  };
  // The target's limits come from the list in the configuration INI
  // (-10 .. 12), the stability time's likewise (0 .. 5).
  const Caso casi[] = {{"cmtargetdown", 13, 0, 255},   {"cmtargetup", 13, 12, 12},
                       {"cmtargetdown", 13, 0x9C, 0xF6}, {"cmdtempostabilitaup", 12, 0, 0},
                       {"cmdtempostabilitadown", 12, 5, 5}, {"cmdtempostabilitaup", 12, 4, 3}};
  for (const auto& c : casi) {
    ModMain::OperazioneRichiesta = 0;
    ModBlck::ByteConfigurazione[static_cast<size_t>(c.byte)] = c.prima;
    clic(c.tasto);
    EXPECT_EQ(tick(), 28) << c.tasto;
    EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[static_cast<size_t>(c.byte)], c.dopo) << c.tasto << " " << int(c.prima);
  }
}

TEST_F(FRM_KVRMapTest, ReadsTheFourTablesInTurnOnlyWhileNothingIsPending) {
  EXPECT_EQ(primaLettura, 66);  // the result first
  std::vector<int32_t> letti;
  for (int i = 0; i < 5; ++i) {
    orologio += 600000;
    letti.push_back(tick());
    // Before half a second has passed nothing more is read.
    ModMain::OperazioneRichiesta = 0;
    orologio += 100000;
    EXPECT_EQ(tick(), 0);
  }
  EXPECT_EQ(letti, (std::vector<int32_t>{64, 65, 67, 66, 64}));
  // A mark pauses the reads: the mark goes first.
  clic("cmdresetcampgas");
  orologio += 600000;
  EXPECT_EQ(tick(), 69);
  ModMain::OperazioneRichiesta = 0;
  EXPECT_EQ(tick(), 65);
  // Steps of the edit mode queue nothing: the next mark comes 100 ms later.
  ModBlck::TabellaTRisultExt = tabellaDi(3);
  ModMain::OperazioneRichiesta = 0;
  tick();
  clic("cmdabilmodificazione");
  clic("cmdmapup");
  spunta("chkmapmon")->setValue(1);
  orologio += 600000;
  EXPECT_EQ(tick(), 0);
  EXPECT_EQ(tick(), 27);
}

TEST_F(FRM_KVRMapTest, RefreshesMarkNothingAndShowTheModeTable) {
  struct Caso {
    int32_t v2, v5;
    int voce;
    bool attivo;
  };
  const Caso casi[] = {{0x20, 0x00, 0, true},  {0x00, 0x04, 1, false}, {0x20, 0x04, 2, true},
                       {0x20, 0x14, 3, true},  {0x00, 0x00, 4, false}, {0x00, 0x14, -1, false}};
  for (const auto& c : casi) {
    valoreMappa(2, 2, c.v2);
    valoreMappa(2, 5, c.v5 | 0x08);
    valoreMappa(14, 3, 65535);
    valoreMappa(14, 2, 1500);
    valoreMappa(14, 30, 17);
    ModBlck::ByteConfigurazione[13] = 0xF6;
    ModBlck::ByteConfigurazione[12] = 3;
    p->AggiornaSelezioniUnaTantum();
    tick();
    EXPECT_EQ(lista("cmbadaptivemode")->ListIndex(), c.voce) << c.v2 << "/" << c.v5;
    EXPECT_EQ(tasto("cmdattivaadattativita")->Value(), c.attivo);
    EXPECT_TRUE(segnati().empty());
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  }
  EXPECT_EQ(p->get<gui::Label>("lblmaptarget")->Caption(), "-10");
  EXPECT_EQ(p->get<gui::Label>("lblmaptempostabilita")->Caption(), "3");
  EXPECT_EQ(lista("cmbmaporeadat")->ListIndex(), 0);
  EXPECT_EQ(lista("cmbmapopenloopdelay")->List(lista("cmbmapopenloopdelay")->ListIndex()), "1,5");
  EXPECT_EQ(lista("cmbmapvalmax")->List(lista("cmbmapvalmax")->ListIndex()), "20");
  EXPECT_TRUE(tasto("cmdliberapetrolio")->isVisibleTo(p));
  EXPECT_FALSE(tasto("cmdbloccapetrolio")->isVisibleTo(p));
  auto* salto = p->get<gui::TextBox>("txtjumper", 0);
  EXPECT_EQ(salto->Text(), "17");
  EXPECT_EQ(salto->BackColor(), 0xFFFFFFu);
  // The cyclic boxes follow block 2 value 5 and mark nothing either.
  valoreMappa(2, 5, 0x13);
  tick();
  EXPECT_EQ(spunta("chkmapmon")->Value(), 1);
  EXPECT_EQ(spunta("chkdurobdacq")->Value(), 1);
  EXPECT_EQ(spunta("chkdurmapacq")->Value(), 1);
  EXPECT_TRUE(segnati().empty());
}

TEST_F(FRM_KVRMapTest, ListsAndJumpLimitsWriteOnlyWhatTheEcuValueHolds) {
  p->AggiornaSelezioniUnaTantum();
  // Adaptation hours: the text item writes 65535 twice.
  lista("cmbmaporeadat")->setListIndex(0);
  EXPECT_EQ(tick(), 49);
  ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 2u);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 65535);
  EXPECT_EQ(ModBlck::ModificheBlocco14[1].Indice, 4);
  ModMain::OperazioneRichiesta = 0;
  lista("cmbmapopenloopdelay")->setListIndex(0);  // "0,5" s
  EXPECT_EQ(tick(), 49);
  EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 500);
  ModMain::OperazioneRichiesta = 0;
  lista("cmbadaptivemode")->setListIndex(1);
  lista("cmbadaptivemode")->setListIndex(4);
  EXPECT_EQ(tick(), 27);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 3u);
  for (const auto& m : ModBlck::ModificheBlocco2) EXPECT_EQ(m.Valore, 0);

  // The MapMon box ticked by the user writes its new value, although the
  // cyclic refresh of the same tick reads the box's bit from the image.
  ModMain::OperazioneRichiesta = 0;
  valoreMappa(2, 5, 0);
  spunta("chkmapmon")->setValue(1);
  EXPECT_EQ(tick(), 27);
  ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Maschera, 0x10);
  EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, 1);

  // A jump limit that is no byte: nothing written, the box stays yellow,
  // "Invalid value" shown.
  ModMain::OperazioneRichiesta = 0;
  for (const char* t : {"300", "abc", "", "-1"}) {
    auto* b = p->get<gui::TextBox>("txtjumper", 3);
    b->setText(QString::fromLatin1(t));
    EXPECT_EQ(b->BackColor(), 0x00FFFFu);
    scatole.clear();
    clic("cmddownloadscala");
    EXPECT_EQ(tick(), 0) << t;
    ASSERT_EQ(scatole.size(), 1u);
    EXPECT_EQ(scatole[0].text, dizionarioReale().VoceDizionario(0, 2));
    EXPECT_EQ(b->BackColor(), 0x00FFFFu);
  }
  p->get<gui::TextBox>("txtjumper", 3)->setText("42");
  clic("cmddownloadscala");
  EXPECT_EQ(tick(), 49);
  ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 15u);
  EXPECT_EQ(ModBlck::ModificheBlocco14[3].Indice, 33);
  EXPECT_EQ(ModBlck::ModificheBlocco14[3].Valore, 42);
  // A list item that is no number writes nothing either.
  ModMain::OperazioneRichiesta = 0;
  lista("cmbmapvalmax")->AddItem("max");
  lista("cmbmapvalmax")->setListIndex(lista("cmbmapvalmax")->ListCount() - 1);
  scatole.clear();
  EXPECT_EQ(tick(), 0);
  EXPECT_EQ(scatole.size(), 1u);
}

TEST_F(FRM_KVRMapTest, EditModeStepsLocksAndWritesTheResultMap) {
  std::string r = tabellaDi(0);
  r[0] = 127;
  r[1] = static_cast<char>(0x80);
  r[17] = static_cast<char>(0xFD);
  ModBlck::TabellaTRisultExt = r;
  tick();
  EXPECT_EQ(griglia()->TextMatrix(2, 2), "-3");
  EXPECT_FALSE(griglia()->isEnabled());

  // Refused while the map adaptation runs.
  valoreMappa(2, 2, 0x20);
  valoreMappa(2, 5, 0x04);
  clic("cmdabilmodificazione");
  EXPECT_FALSE(tasto("cmdabilmodificazione")->Value());
  ASSERT_EQ(scatole.size(), 1u);
  valoreMappa(2, 5, 0);
  clic("cmdabilmodificazione");
  ASSERT_TRUE(tasto("cmdabilmodificazione")->Value());
  EXPECT_TRUE(griglia()->isEnabled());
  EXPECT_TRUE(tasto("cmdmapup")->isEnabled());
  EXPECT_FALSE(lista("cmbvisselect")->isEnabled());
  EXPECT_FALSE(tasto("cmdazzeraresult")->isEnabled());
  EXPECT_EQ(griglia()->BackColorFixed(), 0xC0C0FFu);
  // The adaptation button refuses while the mode is on.
  scatole.clear();
  valoreMappa(2, 2, 0);
  clic("cmdattivaadattativita");
  EXPECT_FALSE(tasto("cmdattivaadattativita")->Value());
  EXPECT_EQ(scatole.size(), 1u);

  // Two steps up on 127 and -128 stay in range.
  seleziona(1, 1, 1, 2);
  clic("cmdmapup");
  tick();
  clic("cmdmapup");
  tick();
  EXPECT_EQ(griglia()->TextMatrix(1, 1), "127");
  EXPECT_EQ(griglia()->TextMatrix(1, 2), "-126");
  clic("cmdmapdw");
  tick();
  EXPECT_EQ(griglia()->TextMatrix(1, 2), "-127");
  EXPECT_TRUE(p->ModificheNonSalvate());
  // The stored table read again does not overwrite the edits.
  ModBlck::TabellaTRisultExt = tabellaDi(9);
  tick();
  EXPECT_EQ(griglia()->TextMatrix(1, 2), "-127");

  // Locks: the mask goes out with operation 71; nothing counts as an edit.
  seleziona(3, 4, 2, 3);
  clic("cmdbloccarisult");
  EXPECT_EQ(tick(), 71);
  ASSERT_EQ(ModBlck::MascheraCelleBloccate.size(), 30u);
  // Cells (1..2, 2..3): indices 18, 19, 34, 35.
  EXPECT_EQ(static_cast<uint8_t>(ModBlck::MascheraCelleBloccate[2]), 0x0C);
  EXPECT_EQ(static_cast<uint8_t>(ModBlck::MascheraCelleBloccate[4]), 0x0C);
  ModMain::OperazioneRichiesta = 0;

  // Leaving with edits asks; No keeps the mode and the edits.
  risposta = msgbox::No;
  clic("cmdabilmodificazione");
  EXPECT_TRUE(tasto("cmdabilmodificazione")->Value());
  EXPECT_EQ(griglia()->TextMatrix(1, 2), "-127");
  // The write copies the grid, queues 72 and leaves without a question.
  scatole.clear();
  clic("cmdscrivivalori");
  EXPECT_EQ(tick(), 72);
  EXPECT_TRUE(scatole.empty());
  EXPECT_FALSE(tasto("cmdabilmodificazione")->Value());
  ASSERT_EQ(ModBlck::TabellaTRisultExt.size(), 240u);
  EXPECT_EQ(static_cast<uint8_t>(ModBlck::TabellaTRisultExt[1]), 0x81);
  EXPECT_EQ(static_cast<uint8_t>(ModBlck::TabellaTRisultExt[0]), 126);
  EXPECT_EQ(static_cast<uint8_t>(ModBlck::TabellaTRisultExt[17]), 0xFD);
  EXPECT_FALSE(griglia()->isEnabled());
  EXPECT_EQ(griglia()->BackColorFixed(), 0xFAD5C7u);

  // The next entry restores the selection left.
  ModMain::OperazioneRichiesta = 0;
  clic("cmdabilmodificazione");
  EXPECT_EQ(griglia()->Row(), 2);
  EXPECT_EQ(griglia()->Col(), 3);
  EXPECT_EQ(griglia()->RowSel(), 3);
  EXPECT_EQ(griglia()->ColSel(), 4);
  // A recompute marks the grid edited; Yes drops it and the stored table
  // is drawn again.
  clic("cmdadattaviasw");
  tick();
  EXPECT_TRUE(p->ModificheNonSalvate());
  risposta = msgbox::Yes;
  clic("cmdabilmodificazione");
  EXPECT_FALSE(tasto("cmdabilmodificazione")->Value());
  ModBlck::TabellaTRisultExt = tabellaDi(0xFF);
  tick();
  EXPECT_EQ(griglia()->TextMatrix(15, 16), "-1");
}

// In edit mode the grid marks its whole selection; the step button then
// changes exactly the marked cells after a click, a drag, a shift-click or
// the arrow keys.
TEST_F(FRM_KVRMapTest, TheMarkedCellsAreTheCellsTheStepChanges) {
  using kvrtest::Rettangolo;
  ModBlck::TabellaTRisultExt = tabellaDi(0);
  tick();
  auto premi = [this](const char* n) { QTest::mouseClick(tasto(n), Qt::LeftButton, {}, tasto(n)->rect().center()); };
  premi("cmdabilmodificazione");
  ASSERT_TRUE(tasto("cmdabilmodificazione")->Value());
  gui::FlexGrid* g = griglia();
  ASSERT_TRUE(g->isEnabled());
  QWidget* vp = g->viewport();
  const QColor selezione = gui::fromBgr(g->BackColorSel());
  auto centro = [g](int r, int c) { return g->cellRect(r, c).center(); };
  auto segnate = [g, selezione] {
    return kvrtest::CelleEvidenziate(*g, [selezione](const QColor& c) { return c == selezione; });
  };
  auto su = [this, g, &premi] {
    return kvrtest::CelleCambiateDa(*g, [this, &premi] {
      premi("cmdmapup");
      tick();
    });
  };
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(3, 3));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(2, 5));
  EXPECT_EQ(segnate(), Rettangolo(2, 5, 2, 5));
  EXPECT_EQ(su(), Rettangolo(2, 5, 2, 5));
  kvrtest::Trascina(vp, {centro(6, 6), centro(5, 7), centro(4, 9)});
  EXPECT_EQ(segnate(), Rettangolo(6, 6, 4, 9));
  EXPECT_EQ(su(), Rettangolo(6, 6, 4, 9));
  QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centro(8, 3));
  EXPECT_EQ(segnate(), Rettangolo(6, 6, 8, 3));
  EXPECT_EQ(su(), Rettangolo(6, 6, 8, 3));
  QTest::mouseClick(vp, Qt::LeftButton, {}, centro(10, 10));
  QTest::keyClick(g, Qt::Key_Down);
  QTest::keyClick(g, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(segnate(), Rettangolo(11, 10, 11, 11));
  EXPECT_EQ(su(), Rettangolo(11, 10, 11, 11));
}

TEST_F(FRM_KVRMapTest, ViewsDrawTheirTableWithItsSignAndColours) {
  ModBlck::TabellaTBenzExt = tabellaDi(0xFF);
  ModBlck::TabellaTGasExt = tabellaDi(0);
  ModBlck::TabellaTIstoExt = tabellaDi(200);
  ModBlck::TabellaTRisultExt = tabellaDi(1);
  struct Caso {
    int vista;
    const char* testo;
    bool modifica;
  };
  for (const Caso& c : {Caso{0, "255", false}, Caso{1, "0", false}, Caso{3, "-56", false}, Caso{2, "1", true}}) {
    lista("cmbvisselect")->setListIndex(c.vista);
    tick();
    EXPECT_EQ(griglia()->TextMatrix(8, 8), c.testo) << c.vista;
    EXPECT_EQ(tasto("cmdabilmodificazione")->isEnabled(), c.modifica);
    EXPECT_TRUE(segnati().empty());
  }
  // A table of the wrong length is not drawn.
  ModBlck::TabellaTRisultExt = std::string(17, '\x05');
  tick();
  EXPECT_EQ(griglia()->TextMatrix(8, 8), "1");
  // Coloured by sampled fuels: petrol only is yellow.
  griglia()->setRow(5);
  griglia()->setCol(5);
  EXPECT_EQ(griglia()->CellBackColor(), gui::RGB(255, 255, 0));
  // By value: all cells equal, all white.
  clic("cmdcambiacolorazione");
  tick();
  EXPECT_EQ(griglia()->CellBackColor(), gui::RGB(255, 255, 255));
}

TEST_F(FRM_KVRMapTest, ExpertViewLineOrMapAndTheLamps) {
  auto visibile = [this](const char* n, int i = -1) { return p->control(n, i)->widget()->isVisibleTo(p); };
  ModBlck::ByteConfigurazione[15] = 0x04;
  p->VisualizzaExperz(false);
  EXPECT_TRUE(visibile("pctretta"));
  EXPECT_FALSE(visibile("PicMappa"));
  EXPECT_FALSE(visibile("frmexperz"));
  EXPECT_FALSE(visibile("lblmaptempostabilita"));
  EXPECT_TRUE(visibile("imgorologio"));
  clic("CMD_Experz");
  EXPECT_TRUE(visibile("frmexperz"));
  EXPECT_TRUE(visibile("txtjumper", 14));
  EXPECT_TRUE(visibile("cmbvisselect"));
  EXPECT_FALSE(visibile("pctretta"));
  EXPECT_FALSE(visibile("PicMappa"));
  EXPECT_FALSE(visibile("CMD_Experz"));
  ModBlck::ByteConfigurazione[15] = 0;
  clic("CMD_Close");
  EXPECT_TRUE(visibile("PicMappa"));
  EXPECT_FALSE(visibile("pctretta"));

  // FLAG01_MAP: 0x0E red, 0x0D yellow, 0x0F green with four white lamps.
  const std::pair<int32_t, gui::BgrColor> casi[] = {{0x0E, 0x0000FF}, {0x0D, 0x00FFFF}, {0x0F, 0x00FF00}};
  for (auto [f, colore] : casi) {
    valoreMappa(1, 52, f);
    tick();
    auto* s = p->get<gui::Shape>("shpstabilita");
    const QImage im = s->grab().toImage();
    EXPECT_EQ(im.pixelColor(im.width() / 2, im.height() / 2), gui::fromBgr(colore)) << f;
  }
  // The grid cursor sits over the current cell and blinks.
  valoreMappa(1, 48, 64 * 15);
  valoreMappa(1, 32, 7000);
  ModBlck::TabellaTRisultExt = tabellaDi(4);
  tick();  // the cursor reads the grid before the grid is redrawn
  tick();
  auto* c0 = p->get<gui::KqButton>("TxtMat", 0);
  EXPECT_TRUE(c0->isVisibleTo(p));
  EXPECT_EQ(c0->Caption(), "4");
  const gui::BgrColor prima = c0->BackColor();
  tick();
  EXPECT_NE(c0->BackColor(), prima);
}

TEST_F(FRM_KVRMapTest, ResizeRebuildsTheGridAndKeepsTheJumpBoxes) {
  valoreMappa(14, 31, 9);
  p->AggiornaSelezioniUnaTantum();
  p->get<gui::TextBox>("txtjumper", 2)->setText("12");
  mdi->resize(1500, 1000);
  QApplication::processEvents();
  const double w = griglia()->Width();
  EXPECT_NEAR(griglia()->ColWidth(5), std::nearbyint((w - 240) / 17), 0.5);
  EXPECT_NEAR(griglia()->RowHeight(0), std::nearbyint((griglia()->Height() - 225) / 16), 0.5);
  EXPECT_EQ(p->get<gui::TextBox>("txtjumper", 1)->Text(), "9");
  EXPECT_EQ(p->get<gui::TextBox>("txtjumper", 2)->BackColor(), 0x00FFFFu);
  // Box i sits beside grid row i + 1; the headers take a smaller font.
  EXPECT_NEAR(p->get<gui::TextBox>("txtjumper", 2)->Top(), griglia()->Top() + griglia()->RowHeight(0) * 3, 1);
  griglia()->setRow(0);
  griglia()->setCol(4);
  EXPECT_EQ(griglia()->CellFontSize(), griglia()->FontSize() - 2);
  // Very small sizes do not break it.
  mdi->resize(200, 150);
  QApplication::processEvents();
  mdi->resize(1200, 800);
  QApplication::processEvents();
  tick();
}

TEST_F(FRM_KVRMapTest, LanguageReloadKeepsTheSelectedItems) {
  lista("cmbvisselect")->setListIndex(1);
  lista("cmbadaptivemode")->setListIndex(2);
  ModMain::OperazioneRichiesta = 27;  // the mode's mark stays for later
  dizionarioReale().current = 1;
  shell::RegistroLingua::Esegui(shell::RegistroLingua::OrdineImpostazioni(), mdi.get());
  EXPECT_EQ(lista("cmbvisselect")->ListIndex(), 1);
  EXPECT_EQ(lista("cmbadaptivemode")->ListIndex(), 2);
  EXPECT_EQ(lista("cmbvisselect")->ListCount(), 4);
  EXPECT_EQ(lista("cmbvisselect")->List(1), "Campioni gas");
  EXPECT_EQ(p->get<gui::TextBox>("lbltitlemap")->Text(), "Mappa di correzione adattativa");
  dizionarioReale().current = 0;
  p->CaricaLingua();
  EXPECT_EQ(lista("cmbvisselect")->List(1), "Gas samples");
}

TEST_F(FRM_KVRMapTest, ReloadRefusalPopUpAndEsc) {
  std::string r = tabellaDi(0);
  r[0] = 5;
  ModBlck::TabellaTRisultExt = r;
  tick();
  ASSERT_EQ(griglia()->TextMatrix(1, 1), "5");
  // An edit thrown away by the reload: leaving edit mode then asks nothing
  // and writes nothing.
  clic("cmdabilmodificazione");
  ASSERT_TRUE(tasto("cmdabilmodificazione")->Value());
  seleziona(1, 1, 1, 1);
  clic("cmdmapup");
  tick();
  ASSERT_EQ(griglia()->TextMatrix(1, 1), "6");
  clic("cmdreload");
  tick();
  EXPECT_EQ(griglia()->TextMatrix(1, 1), "5");
  scatole.clear();
  ModMain::OperazioneRichiesta = 0;
  clic("cmdabilmodificazione");
  tick();
  EXPECT_FALSE(tasto("cmdabilmodificazione")->Value());
  EXPECT_TRUE(scatole.empty());
  EXPECT_NE(ModMain::OperazioneRichiesta, 72);

  // The ECU's own adaptation running refuses the adaptation button.
  valoreMappa(2, 2, 0x04);
  scatole.clear();
  clic("cmdattivaadattativita");
  EXPECT_FALSE(tasto("cmdattivaadattativita")->Value());
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0].text, gui::dictText(dizionarioReale(), gui::findMarker(dizionarioReale(), "[FrmMapAdat]", 0) + 50)
                             .toStdString());
  valoreMappa(2, 2, 0);

  // The right button opens the lock pop-up where it was pressed; the left
  // one closes it.
  auto* menu = p->get<gui::Frame>("frmmenumobile");
  p->GrdMapAdat_MouseDown(2, 0, 600, 450);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->Left(), griglia()->Left() + 600);
  p->GrdMapAdat_MouseDown(1, 0, 600, 450);
  EXPECT_FALSE(menu->isVisible());

  // Esc goes home.
  int esc = 27;
  p->Form_KeyUp(esc, 0);
  EXPECT_EQ(ModMain::SchedaCorrente, 16);
}

TEST_F(FRM_KVRMapTest, SoundCuePlaysWhileTheCellWaitsAndOnceWhenItIsSampled) {
  kvrtest::LettoreRegistrato lettore;
  valoreMappa(1, 37, 0x01);
  valoreMappa(1, 52, 0x07);
  valoreMappa(2, 1, 3);  // gas
  valoreMappa(1, 48, 64 * 3);  // row 2
  valoreMappa(1, 32, 1024);    // column 2
  ModBlck::TabellaTGasExt = tabellaDi(0);
  ModMain::OperazioneRichiesta = 99;  // no reads in the way
  tick();
  EXPECT_TRUE(lettore.suonati.empty());  // audio off
  clic("CHK_Audio");
  orologio += 600000;
  tick();
  orologio += 300000;
  tick();  // within half a second: nothing
  orologio += 300000;
  tick();
  EXPECT_EQ(lettore.suonati, (std::vector<std::string>{"sampling_run.wav", "sampling_run.wav"}));
  lettore.suonati.clear();
  std::string g = tabellaDi(0);
  g[2 * 16 + 2] = 9;
  ModBlck::TabellaTGasExt = g;
  orologio += 600000;
  tick();
  orologio += 600000;
  tick();
  EXPECT_EQ(lettore.suonati, std::vector<std::string>{"sample_ok.wav"});
}

}  // namespace

namespace {

// Bad input from the product files and the ECU: a dictionary without the
// page's markers, configuration lists without numbers or with a marker on
// the last line, a short lock mask, tables of the wrong length. The page
// shows what it can and never crashes or writes an impossible byte.
TEST(FRM_KVRMapInputGuasti, MissingMarkersBrokenListsShortMaskAndTables) {
  msgbox::setSink([](const msgbox::Request& r) { return msgbox::defaultAnswer(r.buttons); });
  ModBlck::CaricaDefinizioniBlocchi(kvrtest::CartellaStage() + "/bin/SetObd.ini");
  ModMain::RigheConfigSc = {"[CmbTarget]", "none|at|all", "[CmbMaxValCorr]", "5|x|10", "[CmbPeriodAcqMAP]",
                            "-500|900", "[CmbMiDiff]"};
  kvrtest::TableDictionary d;
  d.languages = {{"Program", "one", "two"}};
  mainwindow::OpzioniMDIFrm o;
  o.timerReali = false;
  o.dizionario = &d;
  RegistraPagine_adaptive(o);
  auto mdi = std::make_unique<mainwindow::MDIFrm>(o);
  mdi->resize(1000, 700);
  mdi->MDIForm_Load();
  auto* p = dynamic_cast<adaptive::FRM_KVRMap*>(mdi->Form("FRM_KVRMap"));
  ASSERT_NE(p, nullptr);
  // Without its marker the page takes the entries at those numbers.
  EXPECT_EQ(p->get<gui::TextBox>("lbltitlemap")->Text(), "Program");
  EXPECT_EQ(p->get<gui::ComboBox>("cmbvisselect")->List(0), "one");
  // No number: the load defaults stay; numbers past the byte are clamped.
  EXPECT_EQ(p->TargetMin(), -100);
  EXPECT_EQ(p->TargetMax(), 100);
  EXPECT_EQ(p->TempoStabilitaMin(), 0);
  EXPECT_EQ(p->TempoStabilitaMax(), 255);
  auto* valmax = p->get<gui::ComboBox>("cmbmapvalmax");
  EXPECT_EQ(valmax->ListCount(), 3);
  EXPECT_EQ(p->get<gui::ComboBox>("cmbmaptolleranza")->ListCount(), 0);
  ModBlck::MascheraCelleBloccate = "\x01";
  ModBlck::TabellaTRisultExt = std::string(239, '\x01');
  ModBlck::TabellaTBenzExt = std::string(400, '\x02');
  ModBlck::ByteConfigurazione[13] = 100;
  mdi->SelezioneScheda(6);
  ModMain::OperazioneRichiesta = 0;
  p->GestioneMAP();
  EXPECT_EQ(p->CelleBloccate()[0], -1);
  EXPECT_EQ(p->CelleBloccate()[8], 0);
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 1), "");
  // The target's step stays a byte whatever the limits.
  ModMain::OperazioneRichiesta = 0;
  p->get<gui::KqButton>("cmtargetup")->click();
  p->GestioneMAP();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 28);
  EXPECT_EQ(ModBlck::ByteConfigurazioneScrittura[13], 100);
  mdi.reset();
  ModMain::OperazioneRichiesta = 0;
  ModBlck::MascheraCelleBloccate.clear();
  msgbox::setSink({});
}

}  // namespace
