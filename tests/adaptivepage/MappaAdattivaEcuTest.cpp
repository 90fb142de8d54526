// The adaptive map page against the real bridge and one simulated ECU for
// the whole program: every write path of the page ends as what the ECU then
// holds and as the page's own read-back; a refused, short or unanswered
// exchange is shown and the page falls back to what the ECU holds; with the
// ECU learning, the sound cue follows the current cell and the dashboard's
// box 6 reads the real correction; the pictures of the connected page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>

#include "adaptive/FRM_KVRMap.h"
#include "core/ConfigIni.h"
#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/Dictionary.h"
#include "gui/FlexGrid.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/TextBox.h"
#include "integration/BridgeRig.h"
#include "LettoreRegistrato.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "obd/DizionarioReale.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "shell/FRM_KVRDashBoard.h"
#include "shell/RegistroForm.h"
#include "support/FinestraPagine.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "support/TestStage.h"

// Drives the page as a user would and checks the outcome over the simulator's control socket,
// which bypasses both page and bridge. A click or list choice leads to an operation code in
// ModMain::OperazioneRichiesta, sometimes after a tick of GestioneMAP; the main window's timer
// then runs it through the bridge, and the page redraws from the ModBlck globals that the exchange
// filled. Those globals, the dictionary language and the simulator outlive a single test, so SetUp
// puts known values in the ECU before the window opens and reads them. Tests clear the operation
// code by hand where a queued read would come before the step they want.
void RegistraPagine_adaptive(mainwindow::OpzioniMDIFrm& o);

namespace {

// One simulated ECU for the whole program; each test puts back what it uses.
struct SimCondiviso {
  // Declared before the simulator, so it is destroyed after it: the directory with the control
  // socket outlives the process that uses it.
  rig::Cartella cartella;
  rig::Ecusim ecu;
  std::string controllo;
};
SimCondiviso* sim = nullptr;

// Page, window and bridge are made anew for each test, while the simulator stays up. The base
// class supplies the control socket commands, such as chiedi and numero, that the checks rely on.
class MappaAdattivaEcuTest : public ::testing::Test, protected kvrtest::ControlloEcusim {
 protected:
  static void SetUpTestSuite() {
    sim = new SimCondiviso;
    sim->controllo = (sim->cartella.p / "ctl.sock").string();
    ASSERT_TRUE(sim->ecu.avvia({"--fast", "--control", sim->controllo}));
  }
  static void TearDownTestSuite() {
    delete sim;
    sim = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(sim, nullptr);
    // Message boxes are answered here without showing, so none can block a test. Their texts pile
    // up in scatole, which a test clears before the step it wants to judge.
    msgbox::setSink([this](const msgbox::Request& r) {
      scatole.push_back(r.text);
      return r.buttons == msgbox::Buttons::YesNo ? rispostaSiNo : msgbox::defaultAnswer(r.buttons);
    });
    ASSERT_TRUE(comandi.connect(sim->controllo));
    // What an earlier test may have left.
    chiedi("fault clear");
    comandi.request("replug");
    // Values the tests write or compare against: flags off, cb 12 at 2 and cb 13 at 0, limits at
    // 20 and 4, and 10 in 14:30. The refusal tests expect to find exactly these again.
    for (const char* c : {"set 2:2=0", "set 2:5=0", "cb 12=2", "cb 13=0", "set 3:49=20", "set 3:51=4",
                          "set 14:30=10"})
      chiedi(c);
    // A table travels as hex text: 480 digits are 240 bytes, one for each cell of a map 15 rows by
    // 16 columns.
    for (const char* t : {"TRisultExt", "TBenzExt", "TGasExt", "TIstoExt"})
      chiedi(std::string("table ") + t + "=" + std::string(480, '0'));
    // The lock mask has one bit per cell: 240 bits are 30 bytes, or 60 hex digits.
    chiedi("table lock-mask=" + std::string(60, '0'));
    // Language 0 is English and 1 Italian; it is set before the window is built so that the page
    // starts with English texts.
    dizionarioReale().current = 0;
    CaricaDefinizioniEConfigurazione();
    ModMain::FileSuonoOk = (rig::Stage() / "snd" / "sample_ok.wav").string();
    ModMain::FileSuonoCampionamento = (rig::Stage() / "snd" / "sampling_run.wav").string();
    ModMain::OperazioneRichiesta = 0;
    // The program's own copy of the mask is a global and survives the previous test. It is emptied
    // to agree with the ECU, or old locks would still show.
    ModBlck::MascheraCelleBloccate = std::string(30, '\0');
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, sim->ecu.pty));
    mdi = kvrtest::ApriFinestraCollegata({RegistraPagine_adaptive, shell::RegistraFormCruscotto},
                                         OpzioniDizionarioReale(), 1280, 860, true);
    leggiTutto();
    p = dynamic_cast<adaptive::FRM_KVRMap*>(mdi->Form("FRM_KVRMap"));
    ASSERT_NE(p, nullptr);
    mdi->SelezioneScheda(6);
    // Drops whatever selecting the tab may have queued, so that the reads below start with no
    // operation pending.
    ModMain::OperazioneRichiesta = 0;
    // The four tables as the ECU holds them.
    for (int32_t c : {66, 64, 65, 67}) leggi(c);
  }
  void TearDown() override {
    kvrtest::ChiudiFinestraCollegata(mdi);
    comandi.request("fault clear");
    comandi.request("replug");
    // Two tests shorten this wait, directly or through ricollega; the global goes back to 7
    // seconds for the next one.
    ModBlck::AttesaPipeUsec = 7000000;
  }
  void leggiTutto() {
    // The base class must be named, because the fixture's own leggi(int32_t) hides the overload
    // that takes a list of blocks.
    ControlloEcusim::leggi({0, 1, 2, 3, 9, 14});
    // A failed ASSERT in a called function ends that function but not its caller, so the failure
    // is tested here before reading on.
    if (HasFatalFailure()) return;
    leggiMappa();
  }
  // State 2 is the connected one; setting it first lets a single timer call run the pending
  // operation even if an earlier exchange had changed the state.
  void esegui() {
    ModMain::StatoConnessione = 2;
    mdi->Timer1_Timer();
  }
  // A new bridge on the same ECU, as the program's reconnection makes it.
  void ricollega() {
    // The old bridge ends before the new one opens the same port. The pending connection request
    // is then withdrawn, since it has just been met by hand.
    ModPipe::TerminaBridge();
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella.p, sim->ecu.pty));
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    ModBlck::AttesaPipeUsec = 3000000;
  }
  // Runs one operation of the executor's own, as the page's periodic read.
  void leggi(int32_t codice) {
    ModMain::OperazioneRichiesta = codice;
    esegui();
    ModMain::OperazioneRichiesta = 0;
  }
  // Ticks until the page queues `codice` (running the timed reads that come
  // first), then runs it; false when the page never queued it.
  bool servi(int32_t codice) {
    // An operation already queued by a click runs without a tick first. Other codes met on the way
    // are executed too, and ten rounds are the limit, so a page that does not queue the wanted
    // code gives false instead of a hang.
    for (int i = 0; i < 10; ++i) {
      if (ModMain::OperazioneRichiesta == 0) p->GestioneMAP();
      const int32_t q = ModMain::OperazioneRichiesta;
      // An edit step served before it queues nothing.
      if (q == 0) continue;
      esegui();
      if (q == codice) return true;
    }
    return false;
  }
  gui::KqButton* tasto(const char* n) const { return p->get<gui::KqButton>(n); }
  gui::ComboBox* lista(const char* n) const { return p->get<gui::ComboBox>(n); }
  // Finds a list entry by its text, written with a decimal comma or point: "1,5" also matches
  // "1.5". An entry that is not there gives -1.
  int voce(const char* n, const QString& testo) const {
    auto* c = lista(n);
    for (int i = 0; i < c->ListCount(); ++i)
      if (c->List(i) == testo || c->List(i) == QString(testo).replace(',', '.')) return i;
    return -1;
  }
  // Row and column 0 are headings, so cell k sits at row k / 16 + 1, column k % 16 + 1. The start
  // corner is set before the end corner; for example 2,3 to 3,4 covers cells 18, 19, 34 and 35.
  void seleziona(int r1, int c1, int r2, int c2) {
    auto* g = p->Griglia();
    g->setRow(r1);
    g->setCol(c1);
    g->setRowSel(r2);
    g->setColSel(c2);
  }
  void foto(const QString& nome) {
    // Lets pending paint and layout events run first, so that the picture shows the state just
    // set.
    QApplication::processEvents();
    EXPECT_TRUE(kvrtest::Fotografa(p, nome));
  }

  rig::Cartella cartella;
  std::vector<std::string> scatole;
  msgbox::Answer rispostaSiNo = msgbox::Yes;
  std::unique_ptr<kvrtest::MDIFrmSenzaCollegamento> mdi;
  adaptive::FRM_KVRMap* p = nullptr;
};

TEST_F(MappaAdattivaEcuTest, EveryWritePathEndsInTheEcuAndOnThePage) {
  // Filled by an action and read by its check, because the expected value depends on what the page
  // held just before the click.
  int stabilita = 0, target = 0, spunta = 0;
  // Turns a box over, whatever the page shows now; gives its new value.
  const auto ribalta = [&](const char* n) {
    auto* c = p->get<gui::CheckBox>(n);
    const int nuovo = c->Value() == 0 ? 1 : 0;
    c->setValue(nuovo);
    return nuovo;
  };
  // One write path: what the user does, the operation code the page must queue for it, and what
  // the ECU must then hold.
  struct Riga {
    const char* nome;
    std::function<void()> azione;
    int32_t codice;
    std::function<void()> verifica;
  };
  // The rows share one page and one ECU, so their order counts: "mode off" clears the flags that
  // "adaptation button" must then raise, and "petrol unlock" needs the lock made just before it.
  const std::vector<Riga> righe = {
      {"mode 3", [&] { lista("cmbadaptivemode")->setListIndex(3); }, 27,
       [&] {
         // Mode 3 raises 0x20 in 2:2 and both 0x04 and 0x10 in 2:5; the mask 0x14 tests those two
         // together and ignores the petrol lock bit 0x08.
         EXPECT_EQ(numero("get 2:2") & 0x20, 0x20);
         EXPECT_EQ(numero("get 2:5") & 0x14, 0x14);
         p->AggiornaSelezioniUnaTantum();
         EXPECT_EQ(lista("cmbadaptivemode")->ListIndex(), 3);
         EXPECT_TRUE(tasto("cmdattivaadattativita")->Value());
       }},
      {"mode off", [&] { lista("cmbadaptivemode")->setListIndex(4); }, 27,
       [&] {
         EXPECT_EQ(numero("get 2:2") & 0x20, 0);
         EXPECT_EQ(numero("get 2:5") & 0x14, 0);
       }},
      {"adaptation button", [&] { tasto("cmdattivaadattativita")->click(); }, 1,
       [&] {
         EXPECT_EQ(numero("get 2:2") & 0x20, 0x20);
         // Masking with 0x14 and expecting 0x04 also proves that 0x10 stayed clear: the button
         // starts adaptation without the MapMon flag.
         EXPECT_EQ(numero("get 2:5") & 0x14, 0x04);
       }},
      {"petrol lock", [&] { tasto("cmdbloccapetrolio")->click(); }, 27,
       [&] { EXPECT_EQ(numero("get 2:5") & 0x08, 0x08); }},
      {"petrol unlock", [&] { tasto("cmdliberapetrolio")->click(); }, 27,
       [&] { EXPECT_EQ(numero("get 2:5") & 0x08, 0); }},
      {"MapMon box", [&] { p->get<gui::CheckBox>("chkmapmon")->setValue(1); }, 27,
       [&] { EXPECT_EQ(numero("get 2:5") & 0x10, 0x10); }},
      {"adaptation box", [&] { spunta = ribalta("chkabiladatmap"); }, 27,
       [&] { EXPECT_EQ(numero("get 2:5") & 0x04, spunta ? 0x04 : 0); }},
      {"learning box", [&] { spunta = ribalta("chkmaptmode"); }, 27,
       [&] { EXPECT_EQ(numero("get 2:2") & 0x20, spunta ? 0x20 : 0); }},
      {"target up",
       [&] {
         // Taken before the click, since the write changes this byte too. From the 0 set in SetUp
         // the ECU and the label must both show 1.
         target = ModBlck::ByteConfigurazione[13];
         tasto("cmtargetup")->click();
       },
       28,
       [&] {
         EXPECT_EQ(numero("cb 13"), target + 1);
         EXPECT_EQ(p->get<gui::Label>("lblmaptarget")->Caption(), QString::number(target + 1));
       }},
      {"stability down",
       [&] {
         stabilita = ModBlck::ByteConfigurazione[12];
         tasto("cmdtempostabilitadown")->click();
       },
       28,
       [&] {
         // The "down" button raises the stored number, up to 5: from the 2 set in SetUp it gives
         // 3, and from 5 it would stay at 5.
         EXPECT_EQ(numero("cb 12"), std::min(stabilita + 1, 5));
         EXPECT_EQ(p->get<gui::Label>("lblmaptempostabilita")->Caption(),
                   QString::number(std::min(stabilita + 1, 5)));
       }},
      {"largest correction", [&] { lista("cmbmapvalmax")->setListIndex(voce("cmbmapvalmax", "30")); }, 7,
       [&] { EXPECT_EQ(numero("get 3:49"), 30); }},
      {"tolerance", [&] { lista("cmbmaptolleranza")->setListIndex(voce("cmbmaptolleranza", "6")); }, 7,
       [&] { EXPECT_EQ(numero("get 3:51"), 6); }},
      {"open-loop delay", [&] { lista("cmbmapopenloopdelay")->setListIndex(voce("cmbmapopenloopdelay", "1,5")); }, 49,
       [&] { EXPECT_EQ(numero("get 14:2"), 1500); }},
      {"hours", [&] { lista("cmbmaporeadat")->setListIndex(voce("cmbmaporeadat", "10")); }, 49,
       [&] {
         // One choice writes two values: the hours in 14:3 and 65535 in 14:4.
         EXPECT_EQ(numero("get 14:3"), 10);
         EXPECT_EQ(numero("get 14:4"), 65535);
       }},
      {"timing agent", [&] { lista("cmbagentecorrettivotiming")->setListIndex(voce("cmbagentecorrettivotiming", "7")); },
       49, [&] { EXPECT_EQ(numero("get 14:1"), 7); }},
      {"temperature", [&] { lista("cmbmaptemperatura")->setListIndex(voce("cmbmaptemperatura", "60")); }, 15,
       [&] { EXPECT_EQ(ModBlck::BlocchiEcu[9].Valori.back(), 60); }},
      {"jump limits",
       [&] {
         // The jump limits belong to the expert view, which is opened before the text is typed.
         // Box 0 ends in 14:30.
         p->VisualizzaExperz(true);
         p->get<gui::TextBox>("txtjumper", 0)->setText("25");
         tasto("cmddownloadscala")->click();
       },
       49, [&] { EXPECT_EQ(numero("get 14:30"), 25); }},
      {"petrol samples cleared",
       [&] {
         // A non-zero sample is planted first; otherwise the zero checked afterwards would prove
         // nothing.
         chiedi("cell TBenzExt 5=7");
         tasto("cmdresetcampbenz")->click();
       },
       68, [&] { EXPECT_EQ(numero("cell TBenzExt 5"), 0); }},
      {"gas samples cleared",
       [&] {
         chiedi("cell TGasExt 5=7");
         tasto("cmdresetcampgas")->click();
       },
       69, [&] { EXPECT_EQ(numero("cell TGasExt 5"), 0); }},
      {"histogram cleared",
       [&] {
         chiedi("cell TIstoExt 5=7");
         tasto("cmdresetistogram")->click();
       },
       70, [&] { EXPECT_EQ(numero("cell TIstoExt 5"), 0); }},
  };
  for (const auto& r : righe) {
    SCOPED_TRACE(r.nome);
    scatole.clear();
    r.azione();
    ASSERT_TRUE(servi(r.codice));
    // The text after << is evaluated only when the check fails, that is when there is a box, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(scatole.empty()) << scatole.front();
    r.verifica();
  }
}

TEST_F(MappaAdattivaEcuTest, TheEditedMapAndTheLocksReachTheEcuAndComeBack) {
  chiedi("cell TRisultExt 0=-5");
  leggi(66);
  p->GestioneMAP();
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 1), "-5");
  tasto("cmdabilmodificazione")->click();
  ASSERT_TRUE(tasto("cmdabilmodificazione")->Value());
  // Cells 0 and 1 go up one step together: -5 becomes -4 and 0 becomes 1, the values checked after
  // the write.
  seleziona(1, 1, 1, 2);
  tasto("cmdmapup")->click();
  // With a read still pending the edit step would wait; clearing the code lets the next tick apply
  // it to the grid.
  ModMain::OperazioneRichiesta = 0;
  p->GestioneMAP();
  seleziona(2, 3, 3, 4);
  tasto("cmdbloccarisult")->click();
  ASSERT_TRUE(servi(71));
  // Cell 18 is the first corner of the selection. Cell 16, in the same row but left of it, shows
  // that the lock did not spread to the whole row.
  EXPECT_EQ(chiedi("lock 18").find("on") != std::string::npos, true);
  EXPECT_EQ(chiedi("lock 16").find("off") != std::string::npos, true);
  // Frees one cell of the locked block; its neighbour 19 must keep its lock, so the mask is
  // changed bit by bit and not replaced.
  seleziona(2, 3, 2, 3);
  tasto("cmdliberarisult")->click();
  ASSERT_TRUE(servi(71));
  EXPECT_NE(chiedi("lock 18").find("off"), std::string::npos);
  EXPECT_NE(chiedi("lock 19").find("on"), std::string::npos);
  seleziona(2, 3, 3, 4);
  tasto("cmdbloccarisult")->click();
  ASSERT_TRUE(servi(71));
  // The edit made before the lock writes is still waiting: locking must neither send it nor lose
  // it. A successful write also leaves edit mode.
  tasto("cmdscrivivalori")->click();
  ASSERT_TRUE(servi(72));
  EXPECT_EQ(numero("cell TRisultExt 0"), -4);
  EXPECT_EQ(numero("cell TRisultExt 1"), 1);
  EXPECT_FALSE(tasto("cmdabilmodificazione")->Value());
  // The lock pictures come from the mask read back.
  p->AggiornaSelezioniUnaTantum();
  // -1 marks a locked cell and 0 a free one; 18 and 35 are opposite corners of the block locked
  // last.
  EXPECT_EQ(p->CelleBloccate()[18], -1);
  EXPECT_EQ(p->CelleBloccate()[35], -1);
  EXPECT_EQ(p->CelleBloccate()[16], 0);
  // Clearing the result writes 240 zeros.
  tasto("cmdazzeraresult")->click();
  ASSERT_TRUE(servi(73));
  EXPECT_EQ(numero("cell TRisultExt 0"), 0);
  p->GestioneMAP();
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 1), "0");
  EXPECT_TRUE(scatole.empty());
}

// Edits of the result map not yet written are not dropped by closing the
// program: it asks first, No keeps the program and the edits, which the
// user can then write; Yes closes without writing them.
TEST_F(MappaAdattivaEcuTest, ClosingWithUnwrittenEditsAsksFirst) {
  // Sends real mouse events through the widget instead of calling click(), so the edit is made the
  // way a user makes it.
  const auto clic = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  chiedi("cell TRisultExt 0=-5");
  leggi(66);
  p->GestioneMAP();
  clic(tasto("cmdabilmodificazione"));
  ASSERT_TRUE(tasto("cmdabilmodificazione")->Value());
  gui::FlexGrid* g = p->Griglia();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(1, 1).center());
  clic(tasto("cmdmapup"));
  // The step waits for no periodic read (the page's own timing).
  ModMain::OperazioneRichiesta = 0;
  p->GestioneMAP();
  ASSERT_EQ(g->TextMatrix(1, 1), "-4");
  const auto domanda = [](int lingua) {
    // The expected text is looked up in the same dictionary as the page's, 51 entries after the
    // page's marker. The checks on the opening words at the end of the test make sure that this
    // entry is really the question.
    const auto& d = dizionarioReale();
    return d.VoceDizionario(lingua, gui::findMarker(d, "[FrmMapAdat]", 0) + 51);
  };

  scatole.clear();
  rispostaSiNo = msgbox::No;
  mdi->close();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], domanda(0));
  // The exit request is what tells a refused close from an accepted one.
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  EXPECT_EQ(g->TextMatrix(1, 1), "-4");
  EXPECT_TRUE(tasto("cmdabilmodificazione")->Value());
  // Written, nothing is left to ask about.
  clic(tasto("cmdscrivivalori"));
  ASSERT_TRUE(servi(72));
  EXPECT_EQ(numero("cell TRisultExt 0"), -4);
  scatole.clear();
  mdi->close();
  EXPECT_TRUE(scatole.empty());
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  // An accepted close raises the request and leaves the window usable here; it is lowered so that
  // the next close is judged afresh.
  ModMain::RichiestaUscita = 0;

  // Yes closes, and the ECU keeps what was last written; asked in Italian.
  dizionarioReale().current = 1;
  clic(tasto("cmdabilmodificazione"));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(1, 1).center());
  // Takes the cell from -4 to -3 on the grid. The ECU must still hold -4 after the close, which
  // proves that Yes did not write the edit.
  clic(tasto("cmdmapup"));
  ModMain::OperazioneRichiesta = 0;
  p->GestioneMAP();
  rispostaSiNo = msgbox::Yes;
  mdi->close();
  ASSERT_EQ(scatole.size(), 1u);
  EXPECT_EQ(scatole[0], domanda(1));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  ModMain::RichiestaUscita = 0;
  EXPECT_EQ(numero("cell TRisultExt 0"), -4);
  EXPECT_EQ(domanda(0).rfind("The adaptive map holds edits", 0), 0u) << domanda(0);
  EXPECT_EQ(domanda(1).rfind("La mappa adattativa contiene", 0), 0u) << domanda(1);
}

TEST_F(MappaAdattivaEcuTest, RefusedShortAndLostExchangesAreShownAndThePageFollowsTheEcu) {
  // Three seconds instead of seven keep the unanswered exchanges below short; TearDown puts the
  // longer wait back.
  ModBlck::AttesaPipeUsec = 3000000;
  struct Caso {
    const char* guasto;
    std::function<void()> azione;
    int32_t codice;
    std::function<void()> verifica;
  };
  // Makes one unwritten edit, cell 0 from 0 to 1, then presses the button under test, so a refusal
  // finds the page ahead of the ECU.
  auto modifica = [&](const char* tastoAzione) {
    tasto("cmdabilmodificazione")->click();
    seleziona(1, 1, 1, 1);
    tasto("cmdmapup")->click();
    ModMain::OperazioneRichiesta = 0;
    p->GestioneMAP();
    tasto(tastoAzione)->click();
  };
  const std::vector<Caso> casi = {
      {"status=0xFE cmd=0x68 always", [&] { modifica("cmdscrivivalori"); }, 72,
       [&] {
         EXPECT_EQ(numero("cell TRisultExt 0"), 0);
         // The next read of the result puts the ECU's map back in view.
         leggi(66);
         // Before this read the grid may still show the edited 1; the table just read replaces it
         // with the ECU's 0.
         p->GestioneMAP();
         EXPECT_EQ(p->Griglia()->TextMatrix(1, 1), "0");
       }},
      {"status=0xFE cmd=0x84 always", [&] { modifica("cmdbloccarisult"); }, 71,
       [&] {
         EXPECT_EQ(chiedi("lock 0"), "OK off");
         // Edit mode may outlast the refused lock; it is switched off so that the following cases
         // start from a page that is not editing.
         if (tasto("cmdabilmodificazione")->Value()) tasto("cmdabilmodificazione")->click();
       }},
      {"status=0xFE cmd=0x32 always", [&] { tasto("cmtargetup")->click(); }, 28,
       [&] {
         EXPECT_EQ(numero("cb 13"), 0);
         p->AggiornaSelezioniUnaTantum();
         EXPECT_EQ(p->get<gui::Label>("lblmaptarget")->Caption(), "0");
       }},
      {"status=0xFE cmd=0x63 always",
       [&] {
         p->get<gui::TextBox>("txtjumper", 0)->setText("33");
         tasto("cmddownloadscala")->click();
       },
       49, [&] { EXPECT_EQ(numero("get 14:30"), 10); }},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.guasto);
    chiedi(std::string("fault ") + c.guasto);
    scatole.clear();
    c.azione();
    ASSERT_TRUE(servi(c.codice));
    EXPECT_FALSE(scatole.empty());
    chiedi("fault clear");
    // The check may read through the bridge, so the link must be restored before it. The same test
    // follows the check, whose own reads can ask for a connection again.
    if (ModMain::RichiestaConnessione != 0) ricollega();
    c.verifica();
    // A refused exchange asks for a new connection, as the program would
    // make it.
    if (ModMain::RichiestaConnessione != 0) ricollega();
  }

  // A short table leaves the one shown as it was; the next whole one shows.
  scatole.clear();

  // Cell 3 is row 1, column 4. The ECU now holds 9 while the page shows 0, so the grid tells
  // whether the short answer was taken.
  chiedi("cell TRisultExt 3=9");
  chiedi("fault short-table cmd=0x67");
  const std::string prima = ModBlck::TabellaTRisultExt;
  leggi(66);
  EXPECT_EQ(ModBlck::TabellaTRisultExt, prima);
  p->GestioneMAP();
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 4), "0");
  chiedi("fault clear");
  if (ModMain::RichiestaConnessione != 0) ricollega();
  leggi(66);
  p->GestioneMAP();
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 4), "9");

  // A silent ECU, then the link lost: the connect request, nothing drawn
  // from it, no hang.
  chiedi("fault silent always");
  // Lowered first, so that the 1 found afterwards can come only from the exchange that got no
  // answer.
  ModMain::RichiestaConnessione = 0;
  tasto("cmdresetcampgas")->click();
  ASSERT_TRUE(servi(69));
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 4), "9");
  chiedi("fault clear");
  ModMain::RichiestaConnessione = 0;
  chiedi("unplug");
  leggi(66);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  ModMain::RichiestaConnessione = 0;
  p->GestioneMAP();
  EXPECT_EQ(p->Griglia()->TextMatrix(1, 4), "9");
}

TEST_F(MappaAdattivaEcuTest, SoundCueFollowsTheLearningAndBoxSixReadsTheCorrection) {
  kvrtest::LettoreRegistrato lettore;
  // The page's clock is replaced by this variable, in microseconds, so the test moves time itself
  // and needs no real waiting.
  double orologio = ModGlobFunct::TempoMicrosecondi();
  p->Orologio = [&orologio] { return orologio; };
  // Engine held in one cell on gas, sampling flags up, the map applied.
  for (const char* c : {"key on", "set 1:48=192 hold", "set 1:32=1024 hold", "set 1:52=7 hold", "set 2:1=3 hold",
                        "set 2:5=4"})
    chiedi(c);
  {
    // Blocks 1 and 2 are read directly, without the timer, to bring the held engine values into
    // the globals. CellaCorrente is asked after this, or it would work on the old ones.
    ModBlck::ModoDiretto modo;
    ASSERT_EQ(modo.Esito(), 0);
    ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
    ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(2), 0);
    modo.Ripristina();
  }
  const std::string k = std::to_string(adaptive::ModMappette::CellaCorrente());
  chiedi("cell TRisultExt " + k + "=-6");
  chiedi("cell TGasExt " + k + "=0");
  leggi(66);
  leggi(65);
  ModMain::OperazioneRichiesta = 99;  // the test reads the tables itself
  tasto("CHK_Audio")->click();
  // Each step is 0.6 seconds, enough for the cue to be due again: two steps with an empty gas cell
  // give two sampling sounds.
  orologio += 600000;
  p->GestioneMAP();
  orologio += 600000;
  p->GestioneMAP();
  EXPECT_EQ(lettore.suonati, (std::vector<std::string>{"sampling_run.wav", "sampling_run.wav"}));
  // The ECU takes its gas sample in that cell.
  lettore.suonati.clear();
  chiedi("cell TGasExt " + k + "=11");
  leggi(65);
  // leggi leaves the code at 0, so the placeholder that keeps the page from queueing its own reads
  // is set again.
  ModMain::OperazioneRichiesta = 99;
  orologio += 600000;
  p->GestioneMAP();
  orologio += 600000;
  p->GestioneMAP();
  // With 11 in the gas cell, two further steps give one sound in all: the sample cue plays once
  // and the sampling cue stops.
  EXPECT_EQ(lettore.suonati, std::vector<std::string>{"sample_ok.wav"});
  ModMain::OperazioneRichiesta = 0;

  // Box 6 of the dashboard: the result of the current cell.
  auto* cruscotto = dynamic_cast<shell::FRM_KVRDashBoard*>(mdi->Form("FRM_KVRDashBoard"));
  ASSERT_NE(cruscotto, nullptr);
  cruscotto->VisulizzaBarraVariabili();
  // Box 6 is the label with index 7; the caption is trimmed because its padding is not under test.
  EXPECT_EQ(cruscotto->LABDXH(7)->Caption().trimmed(), "-6");
}

TEST_F(MappaAdattivaEcuTest, PicturesOfTheConnectedPageInBothLanguages) {
  // Gives values from -11 to 11, so the pictures show both signs: cell 0 gets -11 and cell 7 gets
  // -4.
  for (int k = 0; k < 240; k += 7) chiedi("cell TRisultExt " + std::to_string(k) + "=" + std::to_string(k % 23 - 11));
  for (int k = 0; k < 120; k += 3) chiedi("cell TBenzExt " + std::to_string(k) + "=" + std::to_string(40 + k % 60));
  for (int k = 0; k < 90; k += 2) chiedi("cell TGasExt " + std::to_string(k) + "=" + std::to_string(35 + k % 50));
  for (int k = 0; k < 240; k += 5) chiedi("cell TIstoExt " + std::to_string(k) + "=" + std::to_string(k % 90));
  chiedi("table lock-mask=000000C00300" + std::string(48, '0'));
  // The mask as the page's last lock write read it back.
  ModBlck::MascheraCelleBloccate = std::string("\0\0\0\xC0\x03", 5) + std::string(25, '\0');
  chiedi("set 1:52=7 hold");
  chiedi("set 1:48=320 hold");
  chiedi("set 1:32=2000 hold");
  leggiTutto();
  for (int32_t c : {66, 64, 65, 67}) leggi(c);
  for (int lingua : {0, 1}) {
    const QString suffisso = lingua == 0 ? "-en" : "-it";
    dizionarioReale().current = lingua;
    p->CaricaLingua();
    mdi->SelezioneScheda(6);
    ModMain::OperazioneRichiesta = 99;
    p->GestioneMAP();
    p->GestioneMAP();
    foto("adaptive-page" + suffisso);
    p->VisualizzaExperz(true);
    // In the order of the list's entries, since the position is used both as the index to select
    // and as the picture's name.
    const char* viste[] = {"petrol", "gas", "result", "histogram"};
    for (int v = 0; v < 4; ++v) {
      lista("cmbvisselect")->setListIndex(v);
      p->GestioneMAP();
      foto(QString("adaptive-expert-") + viste[v] + suffisso);
    }
    // Back to the result map, the one that can be edited, before the expert view closes and edit
    // mode is entered.
    lista("cmbvisselect")->setListIndex(2);
    p->VisualizzaExperz(false);
    p->GestioneMAP();
    tasto("cmdabilmodificazione")->click();
    seleziona(4, 5, 7, 9);
    p->GestioneMAP();
    foto("adaptive-edit" + suffisso);
    // Leaves edit mode with cells selected but none changed, so the second language starts from
    // the same state as the first.
    tasto("cmdabilmodificazione")->click();
    ModMain::OperazioneRichiesta = 0;
  }
  dizionarioReale().current = 0;
}

}  // namespace
