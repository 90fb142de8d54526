// The scan tool on a main window that runs itself, as in the program: its
// own timers, connection, poll and port search, through the real bridge to
// the simulated ECU. A freeze frame asked as the gas ECU stops answering
// for good (clicked while the poll is out and failing, or while the port is
// searched) says it was not sent instead of leaving the window disabled and
// empty for as long as the link stays lost; a car whose supported PIDs the
// gas ECU does not hold (it answered another service) has lists that say
// so. Each in the language of the window, with its picture.
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "ScanToolFixture.h"
#include "core/ModPipe.h"
#include "integration/BridgeRig.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/TestStage.h"

namespace {

using namespace scantest;
using diagnosis::FrmTester;
using Orologio = std::chrono::steady_clock;

// The main window as the program runs it, but for what this test's ECU does
// not need: the firmware check, the auto-tuning restore and the OBD
// initialisation (the test sets the gas ECU's OBD link up itself).
class MDIFrmCollegata : public mainwindow::MDIFrm {
 public:
  using mainwindow::MDIFrm::MDIFrm;
  void VerificaVersioneFirmware(const std::string&, const std::string&) override {}
  void RinviaRisultatiTuning() override {}
  void InizializzaObd() override {}
  // Done once, as the next poll starts: what happens while it is out.
  std::function<void()> allInizioDelPoll;
  void LeggiDatiCiclici() override {
    if (auto f = std::move(allInizioDelPoll)) {
      allInizioDelPoll = nullptr;
      f();
    }
    mainwindow::MDIFrm::LeggiDatiCiclici();
  }
};

class ScanToolCollegamentoTest : public ScanToolTest, public kvrtest::ControlloEcusim {
 protected:
  void SetUp() override {
    ScanToolTest::SetUp();
    timerReali = true;
    cartellaProgramma_ = ModMain::CartellaProgramma;
    filePortaCom_ = ModMain::FilePortaCom;
    tipoPorta_ = ModBlck::TipoPorta;
    fileDefinizioni_ = ModMain::FileDefinizioniBlocchi;
    righeConfig_ = ModMain::RigheConfigSc;
  }
  void TearDown() override {
    if (mdi)
      if (auto* t = mdi->FinestraCaricata("FrmTester")) delete t;
    mdi.reset();
    kvrtest::ChiudiBridge();
    ModMain::RichiestaConnessione = ModMain::RichiestaOffline = ModMain::RichiestaUscita = 0;
    ModMain::CartellaProgramma = cartellaProgramma_;
    ModMain::FilePortaCom = filePortaCom_;
    ModBlck::TipoPorta = tipoPorta_;
    ModMain::FileDefinizioniBlocchi = fileDefinizioni_;
    ModMain::RigheConfigSc = righeConfig_;
    ScanToolTest::TearDown();
  }
  std::unique_ptr<mainwindow::MDIFrm> NuovaFinestra(const mainwindow::OpzioniMDIFrm& o) override {
    auto f = std::make_unique<MDIFrmCollegata>(o);
    finestra = f.get();
    return f;
  }

  // The simulated car behind the gas ECU with its OBD link up (the bitmaps
  // of its supported PIDs in block 19 when `bitmap`), then the main window,
  // which finds it on COM1 and reads it whole.
  void Avvia(const std::vector<std::string>& extra, bool bitmap) {
    // The LPG template's configuration and identity: a firmware whose
    // connection reads the scan tool's blocks from the ECU.
    std::vector<std::string> args = {"--seed", kvrtest::CartellaStage() + "/lng/06 LPG_ZR100-MAPPA.xqn",
                                     "--set", "car.protocol=6", "--set", "car.dtc=P0420 P0171"};
    args.insert(args.end(), extra.begin(), extra.end());
    avviaEcuEBridge(cartella, ecu, args);
    if (HasFatalFailure()) return;
    for (const char* c : {"key on", "engine start", "set 12:1=6", "set 12:14=0", "set 12:15=0", "set 12:16=7",
                          "set 12:17=232"})
      chiedi(c);
    const int mappa[] = {0xBE, 0x3E, 0xB8, 0x13, 0x80, 0x02, 0x20};
    for (int i = 0; bitmap && i < 7; ++i) chiedi("set 19:" + std::to_string(20 + i) + "=" + std::to_string(mappa[i]));
    chiedi("set 2:2=4");
    // The link comes up at the ECU's next OBD step.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dato("get 12:0") != "0"; }, 20000)) << "OBD link not up";
    // The block definitions as a file: the connection reads the feature
    // thresholds there.
    CaricaDefinizioniEConfigurazione();
    ModMain::CartellaProgramma = cartella.p.string();
    ModMain::FilePortaCom = (cartella.p / "PortCom.ini").string();
    ModBlck::TipoPorta = 2;
    CreaFinestraPrincipale();
    ASSERT_TRUE(Osserva([] { return ModMain::StatoConnessione == 2; }, 60)) << "not connected";
  }

  // Looks at `fatto` every 50 ms, however deep in the program's own waits
  // (a poll, the port search) the event loop turns, until it holds or
  // `secondi` have passed; then `allaFine` runs once, there, told whether
  // it held (what lets the program's wait end), and the program is left to
  // come back.
  bool Osserva(const std::function<bool()>& fatto, double secondi, const std::function<void(bool)>& allaFine = {}) {
    bool visto = false, finito = false;
    const auto fine = Orologio::now() + std::chrono::duration_cast<Orologio::duration>(std::chrono::duration<double>(secondi));
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
      if (finito) return;
      visto = fatto();
      if (!visto && Orologio::now() < fine) return;
      finito = true;
      if (allaFine) allaFine(visto);
    });
    guarda.start(50);
    // Asleep between events: the timer above wakes the loop at least every
    // 50 ms.
    while (!finito) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return visto;
  }

  static void Clic(FrmTester* t, const char* pulsante) {
    gui::KqButton* b = t->Pulsante(pulsante);
    ASSERT_TRUE(b->isEnabled()) << pulsante;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }

  rig::Cartella cartella;
  rig::Ecusim ecu;
  MDIFrmCollegata* finestra = nullptr;
  std::string cartellaProgramma_, filePortaCom_, fileDefinizioni_;
  std::vector<std::string> righeConfig_;
  int32_t tipoPorta_ = 0;
};

TEST_F(ScanToolCollegamentoTest, AFreezeFrameAskedAsTheGasEcuStopsAnsweringSaysItWasNotSent) {
  Avvia({}, true);
  if (HasFatalFailure()) return;
  struct Caso {
    const char* quando;
    bool duranteIlPoll;  // else while the port is searched
    int lingua;
    const char* detto;
    const char* foto;
  };
  const Caso casi[] = {
      {"clicked while the poll is out", true, 0, "Not sent: the link to the ECU is lost", "scan-not-sent.png"},
      {"clicked while the port is searched", false, 1, "Non inviata: centralina non collegata", "scan-not-sent-it.png"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.quando);
    FrmTester* t = ApriIn(c.lingua);
    ASSERT_TRUE(Osserva([&] { return t->Pulsante("CmdFreeze")->isEnabled(); }, 10));
    bool cliccato = false;
    std::string comeEra;
    auto clic = [&] {
      Clic(t, "CmdFreeze");
      cliccato = true;
    };
    if (c.duranteIlPoll) {
      finestra->allInizioDelPoll = [&] {
        chiedi("fault silent always");
        QTimer::singleShot(0, t, clic);
      };
    } else {
      chiedi("fault silent always");
    }
    const bool detto = Osserva(
        [&] {
          if (!cliccato && !c.duranteIlPoll && ModMain::StatoConnessione == 0) clic();
          return cliccato && ModMain::StatoConnessione != 2 && t->isEnabled() && t->TxtMsg(0)->isHidden() &&
                 esito(t, "CmdFreeze") == c.detto;
        },
        60, [&](bool visto) {
          // Seen while the link is still lost; then the gas ECU answers
          // again.
          comeEra = esito(t, "CmdFreeze") + (t->isEnabled() ? "" : ", the window disabled") +
                    ", operation " + std::to_string(ModMain::OperazioneRichiesta);
          if (visto) {
            EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
            Fotografa(t, c.foto);
          }
          chiedi("fault clear");
        });
    EXPECT_TRUE(cliccato);
    EXPECT_TRUE(detto) << comeEra;
    // The program finds the gas ECU again, and the same request reads the
    // freeze frame.
    ASSERT_TRUE(Osserva([] { return ModMain::StatoConnessione == 2; }, 60)) << "not connected again";
    Clic(t, "CmdFreeze");
    EXPECT_TRUE(Osserva([&] {
      for (int r = 1; r < t->GrdPid()->Rows(); ++r)
        if (cella(t, r, 0) == "12 " && t->GrdPid()->RowHeight(r) > 0) return cella(t, r, 2).find("rpm") != std::string::npos;
      return false;
    }, 60)) << esito(t, "CmdFreeze");
  }
}

// The car answers another service from the first request: the gas ECU
// holds none of its supported PIDs, and the selection and values lists say
// so instead of staying empty; the freeze frame's request says what came.
TEST_F(ScanToolCollegamentoTest, ACarAnsweringAnotherServiceLeavesNoListWithoutAWord) {
  Avvia({"--fault", "car=wrong-service"}, false);
  if (HasFatalFailure()) return;
  for (int lingua : {0, 1}) {
    SCOPED_TRACE(lingua ? "Italian" : "English");
    FrmTester* t = ApriIn(lingua);
    ASSERT_TRUE(Osserva([&] { return t->Pulsante("CmdFreeze")->isEnabled(); }, 10));
    const std::string senzaPid = " " + diagnosis::ModTester::TestoTester(&dizionario, 29);
    EXPECT_EQ(senzaPid.rfind(lingua ? " Nessun PID supportato" : " No supported PID", 0), 0u) << senzaPid;
    auto lista = [&] { return t->GrdPid()->Rows() == 2 ? cella(t, 1, 1) : "(" + std::to_string(t->GrdPid()->Rows() - 1) + " rows)"; };
    EXPECT_EQ(lista(), senzaPid);
    Fotografa(t, lingua ? "scan-no-pid-it.png" : "scan-no-pid.png");
    Clic(t, "CmdvalPid");
    EXPECT_EQ(lista(), senzaPid);
    Clic(t, "CmdFreeze");
    const std::string inattesa = diagnosis::ModTester::TestoTester(&dizionario, 14);
    EXPECT_TRUE(Osserva([&] { return t->isEnabled() && esito(t, "CmdFreeze") == inattesa; }, 60))
        << esito(t, "CmdFreeze");
  }
}

}  // namespace
