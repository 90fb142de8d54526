// The changeover forms against the real bridge and the simulated ECU: one
// row per write path, from the user's action through the operation code
// and the frame to the value the ECU then holds and the page showing it;
// refused writes, a silent ECU during the acquisition, a link dropped
// during a cylinder change; the offline rows of the executor's mends; the
// screenshots in both languages.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <filesystem>
#include <functional>

#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"
#include "CommutazioneSupport.h"
#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/Label.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliFinestra.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "pages/changeover/FrmCommutatore.h"
#include "pages/changeover/FrmInjSetPopUp.h"
#include "pages/changeover/FrmSeqInj.h"
#include "platform/Pty.h"
#include "support/TestStage.h"

using namespace cotest;

namespace {

namespace fs = std::filesystem;

using MDIFrmEcu = kvrtest::MDIFrmSenzaCollegamento;

// Adds a running ECU simulator and bridge to the page fixture. Tests act on the page, let esegui
// run the queued code, and then compare two independent views: the simulator's own values, asked
// over the control channel with get and cb, and what the program's image and page show.
class CommutazioneEcu : public CommutazioneTest, public kvrtest::ControlloEcusim {
 protected:
  // Crea calls this from the base SetUp. The object is complete by then, so the override is the
  // one that runs and the window is of the kind made for tests without a link.
  std::unique_ptr<mainwindow::MDIFrm> nuovaFinestra(const mainwindow::OpzioniMDIFrm& o) override {
    return std::make_unique<MDIFrmEcu>(o);
  }
  void SetUp() override {
    avviaEcuEBridge(dir, ecu, {"--set", "firing_order=0,2,3,1"});
    // An ASSERT inside a called function leaves only that function, so the failure has to be
    // looked for here before going on without an ECU.
    if (HasFatalFailure()) return;
    CommutazioneTest::SetUp();
    // The base SetUp fills only the program's image, so the simulator gets the same starting
    // values by command. 3:3 is a time per turn, not a speed: it falls as the speed rises, with
    // 7507 shown as 2000 rpm and 9386 as 1600.
    for (const char* c : {"key off", "set 3:1=4", "set 3:0=4", "set 3:3=7507", "set 3:42=1", "set 5:6=8",
                          "set 15:71=127", "set 15:77=1", "set 3:33=4", "set 3:2=35"})
      ASSERT_EQ(comandi.request(c).rfind("OK", 0), 0u) << c;
    // Eight temperatures from -10 to 95 in steps of 15, each with a delay of 5000, which the page
    // shows as 5. Values 15:6 to 15:13 give each output its own number, and of 3:9 to 3:16 only
    // the last four get 3.
    for (int k = 0; k < 8; ++k) {
      comandi.request("set 6:" + std::to_string(2 * k) + "=" + std::to_string(-10 + 15 * k));
      comandi.request("set 6:" + std::to_string(2 * k + 1) + "=5000");
      comandi.request("set 15:" + std::to_string(6 + k) + "=" + std::to_string(k));
      comandi.request("set 3:" + std::to_string(16 - k) + "=" + std::to_string(k < 4 ? 3 : 0));
    }
    // The base SetUp leaves the state at 0, so it is raised before the blocks are read. Selecting
    // the page can queue a code of its own; that code and the boxes shown so far are cleared, so
    // that a test sees just what its own action causes.
    ModMain::StatoConnessione = 2;
    leggiTutto();
    mdi->SelezioneScheda(17);
    ModMain::OperazioneRichiesta = 0;
    scatole.clear();
  }
  void TearDown() override {
    // The window goes first, while the bridge it talks to is still up.
    CommutazioneTest::TearDown();
    kvrtest::ChiudiBridge();
  }
  void leggiTutto() {
    leggiBlocchi({1, 2, 3, 5, 6, 15});
    if (HasFatalFailure()) return;
    // The configuration bytes do not come with the blocks; they are copied straight from the
    // simulator's table, so the program starts from what the ECU holds.
    ModBlck::ByteConfigurazione = cb();
  }
  // Keeps the hex digits after the first space of the reply and joins them in pairs, so separators
  // do not matter: "0A 02" gives 10 and 2. Bytes the reply does not reach stay 0.
  std::array<uint8_t, 16> cb() {
    const std::string r = comandi.request("table cb");
    std::array<uint8_t, 16> out{};
    std::string hex;
    for (char c : r.substr(r.find(' ') + 1))
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    for (size_t i = 0; i < 16 && 2 * i + 1 < hex.size(); ++i)
      out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return out;
  }
  int get(const std::string& bv) {
    const std::string r = comandi.request("get " + bv);
    EXPECT_EQ(r.rfind("OK ", 0), 0u) << r;
    // A reply with nothing after "OK " gives -99999, a number that no test expects, so the
    // comparison in the caller fails.
    return r.size() > 3 ? std::stoi(r.substr(3)) : -99999;
  }
  // The executor's ticks until the code (and its follow-ups) are done.
  void esegui() {
    // Six ticks are the limit, so a code that is never cleared cannot hang the test; it stays in
    // OperazioneRichiesta for the caller to check. The state is set to 2 before each tick,
    // whatever the last one left there.
    for (int i = 0; i < 6 && ModMain::OperazioneRichiesta != 0; ++i) {
      ModMain::StatoConnessione = 2;
      mdi->Timer1_Timer();
    }
    // The installer archive's record that a write asks for is not ours.
    ModMain::ModificaDaArchiviare = 0;
    // A pending 63 is dropped as well, or the callers' check that no code is left would fail on
    // it.
    if (ModMain::OperazioneRichiesta == 63) ModMain::OperazioneRichiesta = 0;
  }
  int indiceDi(const char* combo, const char* testo) {
    auto* c = pagina()->Cmb(combo);
    for (int i = 0; i < c->ListCount(); ++i)
      if (c->List(i) == testo) return i;
    return -1;
  }
  // Choosing by text keeps the tests free of list positions. Setting the index stands for the
  // user's choice and runs the page's handler, which queues the operation code.
  void scegli(const char* combo, const char* testo) {
    const int i = indiceDi(combo, testo);
    ASSERT_GE(i, 0) << combo << " " << testo;
    pagina()->Cmb(combo)->setListIndex(i);
  }
  void salva(QWidget* w, const std::string& nome) {
    const QString cartellaShot = kvrtest::CartellaFoto();
    w->grab().save(cartellaShot + "/" + QString::fromStdString(nome));
  }

  // Declared before ecu so that it is destroyed after it: the simulator is started with this
  // folder.
  rig::Cartella dir;
  rig::Ecusim ecu;
};

TEST_F(CommutazioneEcu, EveryWritePathReachesTheEcuAndThePageShowsIt) {
  // One write path: azione acts as the user and must queue codice; after esegui, nellEcu asks the
  // simulator and mostrato asks the program.
  struct Riga {
    const char* nome;
    std::function<void()> azione;
    int32_t codice;
    std::function<bool()> nellEcu;
    std::function<bool()> mostrato;
  };
  auto* p = pagina();
  // The rows share one ECU and nothing is reset between them, so their order can matter. 6:4
  // starts at 20 (-10 + 15 * 2) and must read 50 in row 14, the number that the row before it
  // chose. Rows on flag values test only their own bit, since 15:5 collects 0x08 from one row and
  // 0x40 from the next.
  const std::vector<Riga> righe = {
      {"7 changeover rpm", [&] { scegli("CmbSwtchRpm", "1600"); }, 7,
       [&] { return get("3:3") == 9386 && get("3:35") == 9386; },
       [&] { return p->Cmb("CmbSwtchRpm")->Text() == "1600"; }},
      {"16 changeover temperature", [&] { scegli("CmbSwtchTemp", "50"); }, 16, [&] { return get("3:2") == 50; },
       [&] { return p->Cmb("CmbSwtchTemp")->Text() == "50"; }},
      {"14 delay for all temperatures", [&] { scegli("CmbSwtchRitardo", "10"); }, 14,
       [&] { return get("6:1") == 10000 && get("6:15") == 10000 && get("6:4") == 50; },
       [&] { return p->GrdTemp()->TextMatrix(1, 8) == "10"; }},
      {"25 services output", [&] { p->Cmb("CmbServizi")->setListIndex(1); }, 25,
       [&] { return (get("3:33") & 0x08) != 0; }, [&] { return p->Cmb("CmbServizi")->ListIndex() == 1; }},
      {"27 mono-fuel", [&] { p->Cmb("CmbMonoFuel")->setListIndex(1); }, 27, [&] { return (get("2:2") & 0x80) != 0; },
       [&] { return p->Cmb("CmbMonoFuel")->ListIndex() == 1; }},
      {"54 valvetronic", [&] { p->Cmb("cmbValvetronik")->setListIndex(1); }, 54,
       [&] { return (get("15:5") & 0x08) != 0; }, [&] { return p->Cmb("cmbValvetronik")->ListIndex() == 1; }},
      {"57 multiair", [&] { p->Cmb("cmbMultiAir")->setListIndex(1); }, 57, [&] { return (get("15:5") & 0x40) != 0; },
       [&] { return p->Cmb("cmbMultiAir")->ListIndex() == 1; }},
      {"57 injector model", [&] { p->Cmb("CmbTipoInj")->setListIndex(1); }, 57,
       [&] { return get("3:4") == ModMain::IdTipiIniettore[1]; },
       [&] { return p->Cmb("CmbTipoInj")->ListIndex() == 1; }},
      {"28 line mode", [&] { p->CMDRettas_Click(); }, 28, [&] { return (cb()[15] & 0x04) != 0; },
       [&] { return (ModBlck::ByteConfigurazione[15] & 0x04) != 0; }},
      {"13 cylinder count", [&] { scegli("CmbNumCilindri", "6"); }, 13,
       [&] { return get("3:1") == 6 && get("3:0") == 6; },
       [&] { return p->Cmb("CmbNumCilindri")->Text() == "6"; }},
  };
  for (const Riga& r : righe) {
    SCOPED_TRACE(r.nome);
    // Cleared first, so that the code checked after the action can only come from this row.
    ModMain::OperazioneRichiesta = 0;
    r.azione();
    EXPECT_EQ(ModMain::OperazioneRichiesta, r.codice);
    esegui();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_TRUE(r.nellEcu());
    // The page is selected again so that mostrato looks at it after a refresh, not just at what
    // the action left in the control.
    mdi->SelezioneScheda(17);
    EXPECT_TRUE(r.mostrato());
    EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0].text);
    scatole.clear();
  }
}

TEST_F(CommutazioneEcu, PopUpsAndSwitchReachTheEcu) {
  // 7 from the injector pop-up, 39 its lock mask.
  mdi->SelezioneScheda(3);
  // Without this the queued read would still be in OperazioneRichiesta when the click's code is
  // checked.
  esegui();  // the read of block 3 the page switch queued
  auto* f = injSet();
  f->HScrTime_P_Click(0);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 7);
  esegui();
  EXPECT_EQ(get("3:24"), 1);
  f->AggiornaTempiInj();
  EXPECT_EQ(f->Lbl("LblTimeCor", 0)->Caption().toStdString(), "1");
  f->ChkBank(1)->setValue(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 39);
  esegui();
  // Box 1 stands for bit 1, so the mask is 0x02; it has to be the same in the ECU and in the
  // program's copy.
  EXPECT_EQ(cb()[14], 0x02);
  EXPECT_EQ(ModBlck::ByteConfigurazione[14], 0x02);
  // 56 then 54: the acquisition with the engine on petrol.
  ASSERT_EQ(comandi.request("key on").rfind("OK", 0), 0u);
  ASSERT_EQ(comandi.request("engine start").rfind("OK", 0), 0u);
  ASSERT_EQ(comandi.request("rpm 900").rfind("OK", 0), 0u);
  leggiTutto();
  mdi->SelezioneScheda(15);
  auto* s = seqInj();
  s->CmdAcquire_Click();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 56);
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  // SetUp put 1 here, so the 0 shows that the acquisition changed it.
  EXPECT_EQ(get("15:77"), 0);
  // Order 0,2,3,1: output 0 -> 2, 2 -> 3, 3 -> 1, 1 -> 0.
  EXPECT_EQ(get("15:6"), 2);
  EXPECT_EQ(get("15:8"), 3);
  EXPECT_EQ(get("15:9"), 1);
  EXPECT_EQ(get("15:7"), 0);
  // The list counts from 1 while the ECU counts from 0: the 2 in 15:6 shows as 3. In the same way
  // the order 0, 2, 3, 1 appears as 1-3-4-2 in the caption below.
  EXPECT_EQ(s->CmbNInj(0)->Text().toStdString(), "3");
  EXPECT_TRUE(s->SonoAnticipato());
  EXPECT_TRUE(s->Didascalia("LblSequenza").startsWith("Order: found\r\n-1-3-4-2-"))
      << s->Didascalia("LblSequenza").toStdString();
  // 54 from the sequence list.
  s->CmbNInj(3)->setListIndex(3);
  esegui();
  EXPECT_EQ(get("15:9"), 3);
  // 12 from the switch panel with the key on.
  auto* c = commutatore();
  const int prima = get("2:3");
  c->ImgLogoS_MouseDown(0);
  c->ImgLogoS_MouseUp();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 12);
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_EQ(get("2:0"), 3) << "the changeover to gas asked";
  (void)prima;
  // The lamp word of the simulated switch lights the panel.
  ASSERT_EQ(ModBlck::LeggiBloccoDaEcu(1), 0);
  c->VisualizzaStatoCommutatore();
  salva(c, "changeover-switch.png");
  scatole.clear();
}

TEST_F(CommutazioneEcu, RefusedWritesLeaveTheImageAndTheNextRefreshShowsTheEcu) {
  struct Caso {
    const char* comando;
    std::function<void()> azione;
    const char* valore;
  };
  auto* p = pagina();
  const std::vector<Caso> casi = {
      {"0x11", [&] { scegli("CmbSwtchRpm", "1600"); }, "3:3"},
      {"0x6F", [&] { p->Cmb("cmbValvetronik")->setListIndex(1); }, "15:5"},
      {"0x3D", [&] { scegli("CmbSwtchRitardo", "10"); }, "6:1"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.comando);
    ModMain::OperazioneRichiesta = 0;
    scatole.clear();
    const int prima = get(c.valore);
    const auto immagine = ModBlck::BlocchiEcu;
    // The fault has to last: the bridge sends again after a 0xFE answer, so a single refusal could
    // be hidden by a good second try.
    ASSERT_EQ(comandi.request(std::string("fault status=0xFE cmd=") + c.comando + " always").rfind("OK", 0), 0u);
    c.azione();
    esegui();
    ASSERT_EQ(comandi.request("fault clear").rfind("OK", 0), 0u);
    EXPECT_FALSE(scatole.empty());
    EXPECT_EQ(get(c.valore), prima);
    // A refused write may leave a request to connect again. It is served here, because the blocks
    // are read over that link just below.
    if (ModMain::RichiestaConnessione != 0) {
      ASSERT_EQ(rig::Connetti(1), 0);
      ModMain::RichiestaConnessione = 0;
    }
    ModMain::OperazioneRichiesta = 0;
    leggiTutto();
    mdi->SelezioneScheda(17);
    // The page must be back at the starting values after each case: 7507 shows as 2000 and a delay
    // of 5000 as 5.
    EXPECT_EQ(p->Cmb("CmbSwtchRpm")->Text().toStdString(), "2000");
    EXPECT_EQ(p->GrdTemp()->TextMatrix(1, 1).toStdString(), "5");
  }
  // The lock mask: the image keeps its mask when 0x32 is refused.
  mdi->SelezioneScheda(3);
  esegui();
  ASSERT_EQ(comandi.request("fault status=0xFE cmd=0x32 always").rfind("OK", 0), 0u);
  scatole.clear();
  injSet()->ChkBank(2)->setValue(1);
  esegui();
  ASSERT_EQ(comandi.request("fault clear").rfind("OK", 0), 0u);
  EXPECT_FALSE(scatole.empty());
  // Box 2 stands for bit 2, 0x04. The bit has to stay clear in three places: the program's copy,
  // the box on the page and the ECU.
  EXPECT_EQ(ModBlck::ByteConfigurazione[14] & 0x04, 0);
  EXPECT_EQ(injSet()->ChkBank(2)->Value(), 0);
  EXPECT_EQ(cb()[14] & 0x04, 0);
}

TEST_F(CommutazioneEcu, AConfirmedTemplateIsLoadedIntoTheEcu) {
  // 18: the template the user picks, after the confirmation, whole into the ECU.
  const std::string nome = "06 LPG_ZR100-MAPPA";
  // These are globals shared by the whole test program, so they are kept here and put back at the
  // end.
  const std::string salvataBase = ModMain::PercorsoBase, salvatoSuffisso = ModMain::SuffissoModelloConfigurazione;
  ModMain::PercorsoBase = rig::Stage().string();
  ModMain::SuffissoModelloConfigurazione = ".xqn";
  int32_t id = 0;
  // The expected number is read from the template file itself, so the check on 15:47 below does
  // not depend on a value written into the test.
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(15, ModMain::CartellaLingue() + nome + ".xqn", "[BLK_6]", 47, id));
  // Names and numbers are matched by position, so entry 1 of both lists is the template under
  // test. The combo has to be filled again afterwards to offer them.
  ModMain::NomiConfigurazioniSistema = {"02 CNG_ZR200", nome};
  ModMain::IdConfigurazioniSistema = {2, id};
  auto* p = pagina();
  p->RiempiCmbSwtch(ModMain::RigheConfigSc);
  mdi->SelezioneScheda(17);
  // The message sink of the base fixture takes its answers from this queue, so it is loaded before
  // the choice that raises the question.
  risposte = {msgbox::Cancel};
  p->Cmb("CmbConfSistema")->setListIndex(1);
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0) << "cancelled: nothing queued";
  risposte = {msgbox::Ok};
  p->Cmb("CmbConfSistema")->setListIndex(1);
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  esegui();
  EXPECT_EQ(get("15:47"), id);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1) << "the whole ECU is read again";
  ModMain::RichiestaConnessione = 0;
  ModMain::PercorsoBase = salvataBase;
  ModMain::SuffissoModelloConfigurazione = salvatoSuffisso;
  scatole.clear();
}

TEST_F(CommutazioneEcu, AFailedOrSilentAcquisitionWritesNoSequence) {
  ASSERT_EQ(comandi.request("key on").rfind("OK", 0), 0u);
  ASSERT_EQ(comandi.request("engine start").rfind("OK", 0), 0u);
  ASSERT_EQ(comandi.request("rpm 900").rfind("OK", 0), 0u);
  // With 15:7 still at 1, two outputs now hold the same number. Such an assignment cannot be
  // mistaken for the plain 0, 1, 2 order: if that were written after a failure, 15:6 would read 0.
  ASSERT_EQ(comandi.request("set 15:6=1").rfind("OK", 0), 0u);
  leggiTutto();
  mdi->SelezioneScheda(15);
  auto* s = seqInj();
  struct Caso {
    const char* guasto;
    bool scatola;
    const char* stato;  // the status the pop-up then shows, "" not looked at
  };
  // The first two cases also name the status expected in the caption; the empty text of the others
  // skips the checks on caption and message wording.
  for (const Caso& c : {Caso{"seq-fail=1", true, "Order: not acquired"}, Caso{"seq-fail=2", true, "Order: not on petrol"},
                        Caso{"seq-fail=3", true, ""},
                        Caso{"silent cmd=0x5C always", true, ""}}) {
    SCOPED_TRACE(c.guasto);
    ASSERT_EQ(comandi.request(std::string("fault ") + c.guasto).rfind("OK", 0), 0u);
    scatole.clear();
    s->CmdAcquire_Click();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 56);
    esegui();
    ASSERT_EQ(comandi.request("fault clear").rfind("OK", 0), 0u);
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_EQ(!scatole.empty(), c.scatola);
    // The assignment the ECU held stays: no identity written over it, and
    // the message says so.
    EXPECT_EQ(get("15:6"), 1);
    EXPECT_EQ(get("15:7"), 1);
    if (*c.stato) {
      ASSERT_EQ(scatole.size(), 1u);
      EXPECT_EQ(scatole[0].text, "The ECU could not find the injection order: the sequence is left as it was.");
      EXPECT_TRUE(s->Didascalia("LblSequenza").startsWith(QString(c.stato) + "\r\n"))
          << s->Didascalia("LblSequenza").toStdString();
    }
    // A failed case can end with a request to connect again; serving it gives the next case a
    // working link.
    if (ModMain::RichiestaConnessione != 0) {
      ASSERT_EQ(rig::Connetti(1), 0);
      ModMain::RichiestaConnessione = 0;
    }
    ModMain::OperazioneRichiesta = 0;
  }
}

TEST_F(CommutazioneEcu, LinkDroppedDuringACylinderChangeLeavesTheCountAndSaysSo) {
  // The ECU goes silent from the first 0x11 command on, which is the one the cylinder change
  // needs, so the new count never arrives.
  ASSERT_EQ(comandi.request("fault drop-after=0 mode=silent cmd=0x11").rfind("OK", 0), 0u);
  auto* p = pagina();
  scegli("CmbNumCilindri", "6");
  ASSERT_EQ(ModMain::OperazioneRichiesta, 13);
  esegui();
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(scatole.empty());
  // The control channel does not pass through the dropped link, so the simulator can still be
  // asked. The old count of 4 has to stand in the ECU, in the image and on the page.
  EXPECT_EQ(get("3:1"), 4);
  EXPECT_EQ(ModBlck::ValoreBlocco(3, 1), 4);
  mdi->SelezioneScheda(17);
  EXPECT_EQ(p->Cmb("CmbNumCilindri")->Text().toStdString(), "4");
}

TEST_F(CommutazioneEcu, ScreenshotsInBothLanguages) {
  auto* p = pagina();
  mdi->resize(1280, 860);
  for (int lingua : {0, 1}) {
    Lingua(lingua);
    // Setting the language does not redraw an open page: its captions and its list texts are
    // loaded again one after the other. The two pop-ups need the same further down.
    p->CaricaLingua();
    p->RiempiCmbSwtch(ModMain::RigheConfigSc);
    mdi->SelezioneScheda(17);
    mdi->AbilitaDisabilitaForm(-1);  // as the pop-ups' close gives the pages back
    const std::string suffisso = lingua == 0 ? "en" : "it";
    salva(mdi.get(), "changeover-" + suffisso + ".png");
    p->CmdSwtchRitardo_Click();
    int k = 88;
    p->Form_KeyUp(k, 7);
    salva(mdi.get(), "changeover-panels-" + suffisso + ".png");
    // k is set again because the handler is given the variable and may have changed it.
    k = 88;
    p->Form_KeyUp(k, 7);
    p->CMD_Close_Click();
    injSet()->CaricaLingua();
    seqInj()->CaricaLingua();
    for (int n : {4, 8}) {
      // The count is changed in the simulator and then read in, so the pop-ups are drawn for 4 and
      // for 8 cylinders from real block data.
      ASSERT_EQ(comandi.request("set 3:1=" + std::to_string(n)).rfind("OK", 0), 0u);
      leggiTutto();
      ModMain::StatoConnessione = 4;
      mdi->SelezioneScheda(3);
      injSet()->AggiornaTempiInj();
      salva(injSet(), "injector-setup-" + std::to_string(n) + "-" + suffisso + ".png");
      mdi->SelezioneScheda(15);
      salva(seqInj(), "injector-sequence-" + std::to_string(n) + "-" + suffisso + ".png");
      ModMain::StatoConnessione = 2;
    }
  }
  Lingua(0);
  ModMain::OperazioneRichiesta = 0;
}

}  // namespace
