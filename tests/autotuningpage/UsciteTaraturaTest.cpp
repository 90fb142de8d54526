// Every way out of an auto-tuning run at every step, on the whole program as
// the user has it: the main window with its own timers (it searches the
// port, connects, reads the ECU whole and polls it by itself), the real
// bridge, the simulated ECU on a pseudo-terminal, real clicks and keys.
// Each way out must end the run, give the program back with its poll
// running, and leave the ECU's whole configuration and its flash copy as
// they were before the run, or as the result made them when the way out
// keeps it. A pulled cable must need no click: once the cable is back the
// program puts the ECU back by itself and only then says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "AutoTuningSupport.h"
#include "autotuning/FrmAutoTuning.h"
#include "autotuning/ModTaratura.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "gui/ComboBox.h"
#include "gui/Frame.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "integration/BridgeRig.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/Pty.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRConnected.h"
#include "shell/FRM_KVRMenu.h"
#include "shell/Tachyonizer.h"
#include "support/CaseNames.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"

namespace {

namespace fs = std::filesystem;
using autotuning::FrmAutoTuning;

// Where the user is when leaving the run: the injector's Ok (step 1), the
// set-up writes (step 2), the idle and the high-speed sampling (steps 3
// and 4), the injector calibration on gas (step 5), the idle calibration
// (step 6), its Ok that stores the result, and the last Ok once the result
// is stored ("completed and stored ... press Ok to close").
enum class Momento { Iniettore, Impostazione, CampioniMinimo, CampioniGiri, Iniettori, Minimo, Memorizza, Memorizzato };
// How: Cancel, Esc on the page, the corner panel's HOME, the window's
// close box, the cable pulled, the key turned off, the engine stalled.
enum class Uscita { Annulla, Esc, Home, Chiusura, Cavo, Chiave, Stallo };

struct CasoUscita {
  Momento momento;
  Uscita uscita;
  int lingua = 0;  // 1: the page in Italian, for its pictures
};

std::string CaseName(const CasoUscita& c) {
  static const char* const momenti[] = {"InjectorOk",     "SetUpWrites", "IdleSampling", "SpeedSampling",
                                        "InjectorTuning", "IdleTuning",  "StoreOk",      "StoredLastOk"};
  static const char* const uscite[] = {"Cancel", "Esc", "Home", "CloseBox", "CablePulled", "KeyOff", "Stall"};
  return std::string(momenti[static_cast<int>(c.momento)]) + "_" + uscite[static_cast<int>(c.uscita)] +
         (c.lingua == 1 ? "_Italian" : "");
}
void PrintTo(const CasoUscita& c, std::ostream* os) { *os << CaseName(c); }

class UsciteTaratura : public ::testing::TestWithParam<CasoUscita>, public autotuningtest::TaraturaSuEcusim {
 protected:
  void SetUp() override {
    avviaAutoEBridge();
    if (HasFatalFailure()) return;
    // The lambda emulation on: step 2 switches it off and the last message
    // that says it is on again has its own Ok.
    chiedi("set 2:2=16");
    ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, (rig::Stage() / "bin").string());
    // The program's own port search, on the rig's port table: COM1 is the
    // simulated ECU's link, as the bridge beside it reads it.
    ModMain::CartellaProgramma = cartella.p.string();
    ModMain::FilePortaCom = (cartella.p / "PortCom.ini").string();
    rig::ScriviRighe(cartella.p / "PortCom.ini", {"1"});
    tuttoIlProgramma = true;
    crea = [](const mainwindow::OpzioniMDIFrm& o) -> std::unique_ptr<mainwindow::MDIFrm> {
      mainwindow::OpzioniMDIFrm conTimer = o;
      conTimer.timerReali = true;
      return std::make_unique<mainwindow::MDIFrm>(conTimer);
    };
    Prepara();
    fileDellaCorsa();
    // As the program does: forms with KeyPreview see the keys first.
    qApp->installEventFilter(&anteprima);
    angolo = form<shell::FRM_KVRConnected>("FRM_KVRConnected");
    menu = form<shell::FRM_KVRMenu>("FRM_KVRMenu");
    sezioni = form<shell::BarraPulsanti>("FRM_KVRMenuTop2");
    p = form<FrmAutoTuning>("FrmAutoTuning");
    ASSERT_TRUE(angolo && menu && sezioni && p);
    if (GetParam().lingua != 0) Lingua(GetParam().lingua);
    // The load asked for the connection: the timer finds the ECU.
    ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::StatoConnessione == 2; }, 60000)) << "connected";
    // To the auto-tuning page as a user goes there.
    premi(menu->BUT_Round(1));
    ASSERT_EQ(ModMain::SchedaCorrente, 0);
    premi(sezioni->BUT_Menu(2));
    ASSERT_EQ(ModMain::SchedaCorrente, 5);
  }
  void TearDown() override {
    qApp->removeEventFilter(&anteprima);
    chiudiCorsa();
  }
  template <class T>
  T* form(const char* nome) const {
    return dynamic_cast<T*>(mdi->Form(nome));
  }
  QString messaggio() const { return p->LblCalMsg->Caption(); }
  void foto(const std::string& nome) {
    p->VisualizzaDatiTune();
    EXPECT_TRUE(Fotografa(p, nome + (GetParam().lingua == 1 ? "-it" : "-en")));
  }

  bool raggiunto(Momento m) const {
    const int passo = ModTaratura::PassoCorrente;
    const QString t = messaggio();
    switch (m) {
      case Momento::Iniettore: return passo == 1 && p->CmbTipoInj->isEnabled() && p->CmdCalOk->isEnabled();
      case Momento::Impostazione: return false;  // the link dies in the step's own request
      case Momento::CampioniMinimo: return passo == 3;
      case Momento::CampioniGiri: return passo == 4 && t.startsWith(voce(23));
      case Momento::Iniettori: return passo == 5 && t.startsWith(voce(26));
      case Momento::Minimo: return passo == 6 && t.startsWith(voce(29));
      case Momento::Memorizza: return passo == 6 && p->CmdCalOk->isEnabled() && !fatti.count("ok1");
      case Momento::Memorizzato:
        return passo == 6 && p->CmdCalOk->isEnabled() && fatti.count("ok1") && t != testoPrimoOk;
    }
    return false;
  }
  // The failure's message, waiting for its Cancel.
  bool chiedeAnnulla() const {
    return p->CmdCalCancel->isEnabled() && messaggio().contains(" < " + p->CmdCalCancel->Caption() + " >");
  }
  void esci(Uscita u) {
    switch (u) {
      case Uscita::Annulla: premi(p->CmdCalCancel); break;
      case Uscita::Esc: QTest::keyClick(p, Qt::Key_Escape); break;
      case Uscita::Home: premi(angolo->BUT_HOME()); break;
      case Uscita::Chiusura: {
        // What the window system sends when the user clicks the box.
        QCloseEvent e;
        QCoreApplication::sendEvent(mdi->windowHandle(), &e);
        break;
      }
      case Uscita::Cavo:
        chiedi("unplug");
        // At an Ok the user still presses it: the run then meets the link lost.
        if (GetParam().momento == Momento::Memorizza || GetParam().momento == Momento::Memorizzato)
          premi(p->CmdCalOk);
        break;
      case Uscita::Chiave: chiedi("key off"); break;
      case Uscita::Stallo: chiedi("engine stop"); break;
    }
  }
  // The user at the page, every 20 ms while the program runs: the answers
  // a run asks for until the moment, then the way out; after it only the
  // Cancel that acknowledges a failure's message, never a click more.
  void passoUtente() {
    const CasoUscita caso = GetParam();
    if (dopoUscita.isValid()) {
      // A run still waiting for a page nobody sees, or for a click after a
      // pulled cable: the program is stuck. Pushed on, so that the test
      // ends and says so.
      if (ModMain::StatoConnessione == 7 && dopoUscita.elapsed() > 40000) {
        bloccata = true;
        ModTaratura::AnnullaTaratura = -1;
        ModTaratura::ConfermaTaratura = -1;
      }
      if (caso.uscita == Uscita::Cavo) {
        cavoDopo();
        return;
      }
      // A failure's message is acknowledged with its Cancel; a result the
      // run still offers to store after the engine stalled or the key went
      // off is not stored.
      if (p->CmdCalCancel->isEnabled() && (chiedeAnnulla() || p->CmdCalOk->isEnabled()))
        una("conferma", [this, caso] {
          if (caso.momento == Momento::CampioniGiri && caso.uscita == Uscita::Chiave) foto("autotuning-rolled-back");
          premi(p->CmdCalCancel);
        });
      return;
    }
    const int passo = ModTaratura::PassoCorrente;
    if (passo == 2 && caso.momento == Momento::Impostazione) dopoUscita.start();
    if (raggiunto(caso.momento)) {
      if (caso.momento == Momento::Memorizzato) {
        risultato = statoEcu("risultato.cqn");
        risultato2 = numero("get 2:2");
        risultato6 = numero("get 2:6");
      }
      esci(caso.uscita);
      dopoUscita.start();
      return;
    }
    if (passo == 1 && p->CmbTipoInj->isEnabled() && p->CmdCalOk->isEnabled())
      una("iniettore", [this] { premi(p->CmdCalOk); });
    if (passo == 1 && p->cmd_mappa->isVisible()) una("tipo", [this] { premi(p->cmd_mappa); });
    if (passo == 4) una("su", [this] { chiedi("rpm 2800"); });
    if (passo == 6) una("giu", [this] { chiedi("rpm 800"); });
    if (passo == 6 && p->CmdCalOk->isEnabled() && !fatti.count("ok1")) {
      fatti.insert("ok1");
      testoPrimoOk = messaggio();
      premi(p->CmdCalOk);
    }
  }
  // After a pulled cable, still inside the program's own waits (the test
  // itself gets no turn while the main window searches the port): once the
  // run has ended the page is read with the cable still out, then the
  // cable goes back; where the page first says that the ECU is put back,
  // the ECU is read over its control channel.
  void cavoDopo() {
    if (ModMain::StatoConnessione == 7) return;
    if (!fatti.count("replug")) {
      fatti.insert("replug");
      testoCavoFuori = messaggio();
      v2CavoFuori = numero("get 2:2");
      // The page as the main window's display tick draws it, and the
      // user's click on Start with the cable still out.
      p->VisualizzaDatiTune();
      startCavoFuori = p->CmdCalStart->isEnabled();
      for (const shell::Tachyonizer* t : {p->TK_RPM, p->TK_TRID, p->TK_Press})
        strumentiCavoFuori.push_back(t->TK_ValCha().toStdString());
      premi(p->CmdCalStart);
      avviataCavoFuori = ModMain::RichiestaAutoTuning == 1;
      if (GetParam().momento == Momento::CampioniGiri) {
        // Drawing the window may serve events: the main window's timer must
        // not start its search of a port still unplugged inside the picture.
        mdi->AbilitaTimer1(false);
        foto("autotuning-link-lost");
        mdi->AbilitaTimer1(true);
      }
      chiedi("replug");
      if (GetParam().momento == Momento::Impostazione) chiedi("fault clear");
      return;
    }
    if (v2Detto == -1 && messaggio().contains(voce(14))) {
      v2Detto = numero("get 2:2");
      cb15Detto = numero("cb 15");
      if (GetParam().momento == Momento::CampioniGiri) foto("autotuning-put-back");
    }
  }
  // The poll of the main window's own timer: a value the ECU answers now
  // reaches the image without the test reading anything.
  bool interroga() {
    int v = 1000 + static_cast<int>(QTime::currentTime().msecsSinceStartOfDay() % 30000);
    if (ModTaratura::Valore(1, 40) == v) ++v;
    chiedi("set 1:40=" + std::to_string(v) + " hold");
    return QTest::qWaitFor([v] { return ModTaratura::Valore(1, 40) == v; }, 10000);
  }
  // The whole configuration and its flash copy against what the ECU held
  // before the run, or when the stored result is kept, at the last Ok.
  void comePrima(const std::string& atteso, int32_t v2, int32_t v6) {
    const auto a = autotuningtest::ConfigurazioneEcu(atteso);
    const auto b = autotuningtest::ConfigurazioneEcu(statoEcu("dopo.cqn"));
    ASSERT_GT(a.size(), 40u);
    ASSERT_EQ(a.count("[flash BLK_6]"), 1u) << "the flash copy is compared too";
    for (const auto& [nome, valore] : a) {
      ASSERT_EQ(b.count(nome), 1u) << nome;
      EXPECT_EQ(b.at(nome), valore) << nome;
    }
    EXPECT_EQ(numero("get 2:2"), v2);
    EXPECT_EQ(numero("get 2:6"), v6);
  }

  shell::FRM_KVRConnected* angolo = nullptr;
  shell::FRM_KVRMenu* menu = nullptr;
  shell::BarraPulsanti* sezioni = nullptr;
  gui::KeyPreviewFilter anteprima;
  QString testoPrimoOk;
  QElapsedTimer dopoUscita;
  bool bloccata = false;
  // The page and block 2 with the cable still out; block 2 and
  // configuration byte 15 where the page first says the ECU is put back.
  QString testoCavoFuori;
  int32_t v2CavoFuori = -1, v2Detto = -1, cb15Detto = -1;
  // Start and the gauges with the cable still out, and whether a click on
  // Start asked for a run.
  bool startCavoFuori = true, avviataCavoFuori = true;
  std::vector<std::string> strumentiCavoFuori;
  // The ECU as the stored result left it, at the last Ok.
  std::string risultato;
  int32_t risultato2 = -1, risultato6 = -1;
};

TEST_P(UsciteTaratura, EndTheRunAndGiveTheProgramBack) {
  const CasoUscita caso = GetParam();
  const bool tieneRisultato = caso.momento == Momento::Memorizzato;
  const bool cavo = caso.uscita == Uscita::Cavo;
  const std::string prima = statoEcu("prima.cqn");
  const int32_t v2 = numero("get 2:2"), v6 = numero("get 2:6"), cb15 = numero("cb 15");
  if (caso.momento == Momento::Impostazione) chiedi("fault drop-after=0 cmd=0x5C mode=silent");

  QObject::connect(&utente, &QTimer::timeout, [this] { passoUtente(); });
  utente.start(20);
  premi(p->CmdCalStart);
  ASSERT_EQ(ModMain::RichiestaAutoTuning, 1);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModTaratura::PassoCorrente > 0; }, 10000)) << "the timer started the run";
  // The run ends by itself once left; the user acknowledges a failure's
  // message, nothing more.
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::StatoConnessione != 7; }, 200000));
  ASSERT_TRUE(dopoUscita.isValid()) << "the run reached the moment and was left";
  EXPECT_FALSE(bloccata) << "the run ended by itself once the user had left it";
  if (tieneRisultato) {
    ASSERT_FALSE(risultato.empty());
    EXPECT_NE(autotuningtest::ConfigurazioneEcu(risultato), autotuningtest::ConfigurazioneEcu(prima))
        << "the result changed the configuration";
    EXPECT_EQ(numero("get 5:7") & 0x0F, 5) << "the result was stored";
  }
  const std::string& atteso = tieneRisultato ? risultato : prima;
  const int32_t v2Dopo = tieneRisultato ? risultato2 : v2, v6Dopo = tieneRisultato ? risultato6 : v6;
  const bool copiePrese = caso.momento != Momento::Iniettore && !tieneRisultato;

  if (caso.uscita == Uscita::Chiusura) {
    // The close goes on once the run has ended: the quit, then the unload
    // by the main window's own tick.
    ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::StatoConnessione == 5; }, 20000));
    comePrima(atteso, v2Dopo, v6Dopo);
    return;
  }

  if (cavo) {
    // With the cable still out the page said what happens and claimed
    // nothing, and asked for no click.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fatti.count("replug") != 0; }, 10000));
    EXPECT_FALSE(testoCavoFuori.contains(voce(14))) << testoCavoFuori.toStdString();
    EXPECT_FALSE(testoCavoFuori.contains(" < ")) << testoCavoFuori.toStdString();
    if (copiePrese) {
      EXPECT_TRUE(testoCavoFuori.contains(voce(60))) << testoCavoFuori.toStdString();
    }
    if (copiePrese && caso.momento != Momento::Impostazione) {
      EXPECT_NE(v2CavoFuori & 0x01, 0) << "the ECU still in its calibration set-up";
    }
    // No new run on a lost link, and no engine reading the ECU did not give.
    EXPECT_FALSE(startCavoFuori);
    EXPECT_FALSE(avviataCavoFuori);
    EXPECT_EQ(strumentiCavoFuori, (std::vector<std::string>{"---", "---", "---"}));
    // The cable back: the main window's timer searched, connected and put
    // the ECU back. Where the page first said so, the ECU held it already.
    ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::StatoConnessione == 2 && ModMain::RichiestaConnessione == 0; },
                                60000));
    if (copiePrese) {
      ASSERT_TRUE(QTest::qWaitFor([this] { return v2Detto != -1; }, 30000))
          << "the page says the ECU is put back: " << messaggio().toStdString();
      EXPECT_EQ(v2Detto, v2) << "said once block 2 was back, calibration off";
      EXPECT_EQ(cb15Detto, cb15) << "said once the configuration bytes were back";
      EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
    }
  }

  EXPECT_EQ(ModMain::StatoConnessione, 2);
  if (cavo && ModMain::SchedaCorrente == 5) {
    // On line again: Start and the gauges follow the ECU by the display tick.
    EXPECT_TRUE(QTest::qWaitFor([this] { return p->CmdCalStart->isEnabled(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return p->TK_RPM->TK_ValCha() != "---"; }, 5000));
  }
  for (const char* striscia : {"FRM_KVRMenuTop2", "FRM_KVRMenuTopEx", "FrmCommutatore"}) {
    const mainwindow::PaginaMDI* f = mdi->Form(striscia);
    ASSERT_NE(f, nullptr) << striscia;
    EXPECT_TRUE(f->isEnabled()) << striscia;
  }
  EXPECT_TRUE(interroga()) << "the live data polled again by the program's own timer";
  comePrima(atteso, v2Dopo, v6Dopo);
  if (tieneRisultato) {
    EXPECT_EQ(risultato2 & 0x13, 0x10) << "calibration off, lambda emulation back on";
  }

  // The strips take the user's clicks, and the program's Exit writes
  // nothing over what the ECU holds.
  premi(angolo->BUT_HOME());
  ASSERT_EQ(ModMain::SchedaCorrente, 16);
  premi(menu->BUT_Round(7));
  ASSERT_EQ(ModMain::RichiestaUscita, 1);
  ASSERT_TRUE(QTest::qWaitFor([] { return ModMain::StatoConnessione == 5; }, 20000));
  comePrima(atteso, v2Dopo, v6Dopo);
}

using M = Momento;
using U = Uscita;
INSTANTIATE_TEST_SUITE_P(
    PassiEUscite, UsciteTaratura,
    ::testing::Values(
        CasoUscita{M::Iniettore, U::Annulla}, CasoUscita{M::Iniettore, U::Esc}, CasoUscita{M::Iniettore, U::Home},
        CasoUscita{M::Iniettore, U::Chiusura}, CasoUscita{M::Iniettore, U::Cavo}, CasoUscita{M::Iniettore, U::Chiave},
        CasoUscita{M::Iniettore, U::Stallo},
        CasoUscita{M::Impostazione, U::Cavo},
        CasoUscita{M::CampioniMinimo, U::Annulla}, CasoUscita{M::CampioniMinimo, U::Esc},
        CasoUscita{M::CampioniMinimo, U::Chiusura}, CasoUscita{M::CampioniMinimo, U::Cavo},
        CasoUscita{M::CampioniMinimo, U::Chiave}, CasoUscita{M::CampioniMinimo, U::Stallo},
        CasoUscita{M::CampioniGiri, U::Annulla}, CasoUscita{M::CampioniGiri, U::Esc},
        CasoUscita{M::CampioniGiri, U::Chiusura}, CasoUscita{M::CampioniGiri, U::Cavo},
        CasoUscita{M::CampioniGiri, U::Cavo, 1}, CasoUscita{M::CampioniGiri, U::Chiave},
        CasoUscita{M::CampioniGiri, U::Chiave, 1},
        CasoUscita{M::CampioniGiri, U::Stallo},
        CasoUscita{M::Iniettori, U::Annulla}, CasoUscita{M::Iniettori, U::Esc},
        CasoUscita{M::Iniettori, U::Chiusura}, CasoUscita{M::Iniettori, U::Cavo},
        CasoUscita{M::Iniettori, U::Chiave}, CasoUscita{M::Iniettori, U::Stallo},
        CasoUscita{M::Minimo, U::Annulla}, CasoUscita{M::Minimo, U::Esc}, CasoUscita{M::Minimo, U::Chiusura},
        CasoUscita{M::Minimo, U::Cavo}, CasoUscita{M::Minimo, U::Chiave}, CasoUscita{M::Minimo, U::Stallo},
        CasoUscita{M::Memorizza, U::Annulla}, CasoUscita{M::Memorizza, U::Esc}, CasoUscita{M::Memorizza, U::Home},
        CasoUscita{M::Memorizza, U::Chiusura}, CasoUscita{M::Memorizza, U::Cavo},
        CasoUscita{M::Memorizzato, U::Esc}, CasoUscita{M::Memorizzato, U::Home},
        CasoUscita{M::Memorizzato, U::Chiusura}, CasoUscita{M::Memorizzato, U::Cavo}),
    casenames::ByCaseName());

}  // namespace
