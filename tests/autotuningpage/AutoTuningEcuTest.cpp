// Whole auto-tuning runs from the page, through the real bridge, against the
// simulated ECU with fast trims and the fast parameter file: a user script
// answers the page (injector Ok, kind of result, engine speed, the last Oks)
// while the run waits; the ECU, the run log and the page are checked after.
// Failed and cancelled runs must leave the ECU's configuration as step 2
// found it (working memory and flash copy); the screenshots of the page in
// its four moments are saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "AutoTuningSupport.h"
#include "autotuning/FrmAutoTuning.h"
#include "autotuning/ModTaratura.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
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
#include "support/CaseNames.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"
#include "support/FinestraSenzaCollegamento.h"

namespace {

namespace fs = std::filesystem;
using autotuning::FrmAutoTuning;

using autotuningtest::ConfigurazioneEcu;
using rig::LeggiFile;

class AutoTuningEcuTest : public ::testing::Test, public autotuningtest::TaraturaSuEcusim {
 protected:
  void SetUp() override { avvia({}); }
  void avvia(const std::vector<std::string>& extra) {
    avviaAutoEBridge(extra);
    if (HasFatalFailure()) return;
    if (!crea)
      crea = [](const mainwindow::OpzioniMDIFrm& o) -> std::unique_ptr<mainwindow::MDIFrm> {
        return std::make_unique<kvrtest::MDIFrmSenzaCollegamento>(o);
      };
    // The program's paths on the staged tree (read only: the defaults, the
    // coefficient and MultiAir files), as the start routine sets them.
    ModMain::PreparaVarianteEPercorsi(variante, (rig::Stage() / "bin").string());
    Prepara();
    fileDellaCorsa();
    ModMain::RichiestaConnessione = 0;
    ModMain::StatoConnessione = 2;
    leggiTutto();
    p = kvrtest::MostraPagina<FrmAutoTuning>(*mdi, 5, "FrmAutoTuning");
    ASSERT_NE(p, nullptr);
  }
  void TearDown() override { chiudiCorsa(); }
  void leggiTutto() {
    leggiImmagine({1, 2, 3, 5, 9, 15, 16}, true);
  }
  std::string chiedi(const std::string& c) { return comandi.request(c); }
  int numero(const std::string& c) {
    const std::string r = chiedi(c);
    EXPECT_EQ(r.rfind("OK ", 0), 0u) << c << ": " << r;
    return r.size() > 3 ? std::stoi(r.substr(3)) : -100000;
  }
  // The configuration the run may change, and the block-2 settings the
  // hex of block 2 mixes with its counters.
  void attendiComePrima(const std::string& prima, int32_t v2_2, int32_t v2_6) {
    const auto a = ConfigurazioneEcu(prima);
    const auto b = ConfigurazioneEcu(statoEcu("dopo.cqn"));
    for (const auto& [nome, valore] : a) EXPECT_EQ(b.at(nome), valore) << nome;
    EXPECT_EQ(numero("get 2:2"), v2_2);
    EXPECT_EQ(numero("get 2:6"), v2_6);
  }
  // The petrol time of cylinder 4 averaged over half a second.
  double tempoBenzina() {
    double s = 0;
    for (int i = 0; i < 10; ++i) {
      s += numero("get 1:12");
      QTest::qWait(50);
    }
    return s / 10;
  }

  // The user at the page: Ok on the injector choice, the kind of result,
  // the engine speed for the high-speed steps, the final Oks. `azione`
  // runs first on every tick and may take the tick over.
  struct Copione {
    int tipo = 0;               // 0 line, 1 map, 2 easy
    bool confermaFinale = true;  // the Oks of step 6
    std::function<bool()> azione;
    std::string foto;            // screenshot name prefix, empty: none
    std::string lingua = "-en";
  };
  void avviaUtente(const Copione& c) {
    copione = c;
    fatti.clear();
    testiVisti.clear();
    testoScelta.clear();
    testoRitorno.clear();
    QObject::connect(&utente, &QTimer::timeout, [this] { passoUtente(); });
    utente.start(20);
  }
  void foto(const std::string& momento) {
    if (copione.foto.empty() || fatti.count("foto " + momento)) return;
    fatti.insert("foto " + momento);
    p->VisualizzaDatiTune();
    QApplication::processEvents();
    EXPECT_TRUE(Fotografa(p, copione.foto + "-" + momento + copione.lingua));
  }
  void passoUtente() {
    const QString testo = p->LblCalMsg->Caption();
    if (testiVisti.empty() || testiVisti.back() != testo) testiVisti.push_back(testo);
    if (copione.azione && copione.azione()) return;
    const int passo = ModTaratura::PassoCorrente;
    if (passo == 1 && p->CmbTipoInj->isEnabled() && p->CmdCalOk->isEnabled())
      una("iniettore", [this] { premi(p->CmdCalOk); });
    if (passo == 1 && p->cmd_retta->isVisible()) {
      if (testoScelta.isEmpty()) {
        testoScelta = testo;
        easyOfferto = p->cmd_Easy->isVisible();
      }
      foto("choice");
      una("tipo", [this] {
        if (copione.tipo == 0) premi(p->cmd_retta);
        else if (copione.tipo == 1) premi(p->cmd_mappa);
        else premi(p->cmd_Easy);
      });
    }
    if (passo == 4) una("su", [this] { chiedi("rpm 2800"); });
    if (passo == 5 && p->FrmStatoTara->isVisible() && p->LblCalMsg->Caption().contains("\n")) {
      if (fatti.count("5 attesa") == 0) attesa5 = 0;
      fatti.insert("5 attesa");
      if (++attesa5 > 10) foto("step5");
    }
    // Back to idle once the page has said how fast the engine still runs.
    if (passo == 6 && testo.startsWith(voce(28)) && testo.contains('\n')) {
      if (testoRitorno.isEmpty()) testoRitorno = testo;
      foto("idle-return");
      una("giu", [this] { chiedi("rpm 800"); });
    }
    // The idle calibration's countdown.
    if (passo == 6 && testo.startsWith(voce(29)) && testo.contains(QRegularExpression(": \\d+$"))) foto("step6");
    if (passo == 6 && copione.confermaFinale && p->CmdCalOk->isEnabled()) {
      const QString testo = p->LblCalMsg->Caption();
      const std::string chiave = "ok " + testo.left(20).toStdString();
      if (fatti.count(chiave) == 0) {
        if (testo.contains(QString::fromStdString(p->DidascaliaOk())) && fatti.count("ok1")) foto("final");
        fatti.insert(fatti.count("ok1") ? "ok2" : "ok1");
        fatti.insert(chiave);
        premi(p->CmdCalOk);
      }
    }
  }
  // Start from the page and run until the run gives the link back.
  void esegui() {
    ModMain::StatoConnessione = 2;
    p->CmdCalStart_Click();
    ASSERT_EQ(ModMain::RichiestaAutoTuning, 1);
    mdi->Timer1_Timer();  // link state 7 and the whole run in its waits
    utente.stop();
  }
  std::string log() { return LeggiFile(ModMain::FileStatoTuning[0]); }
  // The idle calibration's wait before a cycle long enough for the user
  // script to see its text, whatever the machine's load (the fast file's
  // 50 ms may fall between two of its turns).
  void attesaMinimoVisibile() {
    std::string t = LeggiFile(ModMain::FileParametriTaratura);
    const std::string da = "Attesa corr minimo ms=50=50", a = "Attesa corr minimo ms=500=500";
    const size_t i = t.find(da);
    ASSERT_NE(i, std::string::npos);
    t.replace(i, da.size(), a);
    std::ofstream(ModMain::FileParametriTaratura, std::ios::binary) << t;
  }
  // What the run told the user: its countdowns with one blank before the
  // seconds (no text shows two blanks in a row), no line that ends at a
  // colon (a count's word with its number missing), the idle samples
  // counted, numbers that say what they are, the idle calibration's waits
  // that say what they wait for, and a choice of result that names no kind
  // the page does not offer.
  void testiComeLetti() {
    int contoAllaRovescia = 0, attesePrimoCiclo = 0, campioniContati = 0;
    const QRegularExpression secondi(": \\d+$");
    for (const QString& t : testiVisti) {
      EXPECT_FALSE(t.contains("  ")) << t.toStdString();
      EXPECT_FALSE(t.contains(QRegularExpression(":(\\r?\\n|$)"))) << "a count with no number: " << t.toStdString();
      campioniContati +=
          t.startsWith(voce(19)) && t.contains(QRegularExpression(QRegularExpression::escape(voce(62)) + " \\d+/\\d+$"));
      EXPECT_FALSE(t.contains(QRegularExpression(":\\d+$"))) << "no blank before the seconds: " << t.toStdString();
      EXPECT_FALSE(t.contains(QRegularExpression("\\d+ < \\d+"))) << "two bare numbers: " << t.toStdString();
      contoAllaRovescia += t.contains(secondi);
      if (t.startsWith(voce(29)) && t.contains(secondi)) {
        EXPECT_TRUE(t.contains(voce(55)) || t.contains(voce(56)) || t.contains(voce(57))) << t.toStdString();
        attesePrimoCiclo += t.contains(voce(55));
      }
    }
    EXPECT_GT(contoAllaRovescia, 0) << "a countdown was shown";
    EXPECT_GT(campioniContati, 0) << "the idle samples were counted";
    EXPECT_GT(attesePrimoCiclo, 0) << "the idle calibration said what it waited for";
    EXPECT_TRUE(testoRitorno.contains(voce(58)) && testoRitorno.contains(voce(59))) << testoRitorno.toStdString();
    ASSERT_FALSE(testoScelta.isEmpty());
    if (!easyOfferto) {
      EXPECT_FALSE(testoScelta.contains("easy", Qt::CaseInsensitive)) << testoScelta.toStdString();
    }
  }

  ModMain::Variante variante = ModMain::Variante::Principale;
  Copione copione;
  std::vector<QString> testiVisti;
  QString testoScelta;
  QString testoRitorno;  // the engine's speed against the idle it returns to
  bool easyOfferto = false;
  int attesa5 = 0;
  bool lineaScritta = false;
};

TEST_F(AutoTuningEcuTest, FullLineRunClosesTheGasErrorAndStoresALine) {
  // Before: on gas the petrol ECU lengthens its time by the gas shortfall.
  const double benzina = tempoBenzina();
  chiedi("set 2:0=3");
  ASSERT_TRUE(QTest::qWaitFor([this] { return numero("get 2:1") == 3; }, 5000));
  QTest::qWait(300);
  const double gasPrima = tempoBenzina();
  chiedi("set 2:0=0");
  QTest::qWait(300);
  const double errorePrima = gasPrima / benzina - 1;
  EXPECT_GT(errorePrima, 0.10) << "the uncalibrated car runs lean on gas";
  // Where the ten samples fall in the engine's swing moves it by a point or
  // two (0.13 to 0.151 seen).
  EXPECT_LT(errorePrima, 0.18);

  // The lambda emulation on: step 2 switches it off, step 6 back on and
  // says so in its final message.
  chiedi("set 2:2=16");
  leggiTutto();
  p->VisualizzaDatiTune();
  EXPECT_TRUE(Fotografa(p, "autotuning-idle-en"));
  Copione c;
  c.tipo = 0;
  c.foto = "autotuning";
  attesaMinimoVisibile();
  avviaUtente(c);
  esegui();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(ModTaratura::AnnullaTaratura, 0);
  EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0].text);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  testiComeLetti();

  // The ECU: line mode, calibration bit off, auto-tuned mark.
  EXPECT_TRUE(numero("cb 15") & 0x04) << "line mode";
  EXPECT_EQ(numero("get 2:2") & 0x02, 0) << "calibration mode off";
  EXPECT_EQ(numero("get 5:7") & 0x0F, 5);
  // After the run: on gas the petrol time stays where it is on petrol.
  const double benzinaDopo = tempoBenzina();
  chiedi("set 2:0=3");
  ASSERT_TRUE(QTest::qWaitFor([this] { return numero("get 2:1") == 3; }, 5000));
  QTest::qWait(300);
  const double gasDopo = tempoBenzina();
  EXPECT_NEAR(gasDopo / benzinaDopo - 1, 0, 0.04) << "error before the run " << errorePrima;

  const std::string l = log();
  EXPECT_NE(l.find("Tara iniettori"), std::string::npos) << l;
  EXPECT_TRUE(fs::exists(cartella.p / "Tune")) << "the log folder is created";
}

}  // namespace

namespace {

// Cancel pressed at the first pass of step 3: the set-up writes of step 2
// are undone, the page says the run was cancelled and goes back to idle.
TEST_F(AutoTuningEcuTest, CancelAfterStep2LeavesTheConfigurationAsItWas) {
  const std::string prima = statoEcu("prima.cqn");
  const int32_t v2 = numero("get 2:2"), v6 = numero("get 2:6");
  Copione c;
  c.azione = [this] {
    if (ModTaratura::PassoCorrente == 3) una("annulla", [this] { p->CmdCalCancel->click(); });
    return false;
  };
  avviaUtente(c);
  esegui();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0) << "rolled back at once";
  attendiComePrima(prima, v2, v6);
  EXPECT_TRUE(p->CmdCalStart->isEnabled());
  EXPECT_FALSE(p->CmdCalCancel->isEnabled());
  // The configuration from before the run is kept as a file in Tune.
  bool salvata = false;
  for (const auto& e : fs::directory_iterator(cartella.p / "Tune")) salvata |= e.path().filename() != "StatoTun.Txt";
  EXPECT_TRUE(salvata);
}

// A map result, with the page in Italian.
TEST_F(AutoTuningEcuTest, FullMapRunInItalianWritesTheMap) {
  chiedi("set 2:2=16");
  Lingua(1);
  leggiTutto();
  mdi->SelezioneScheda(5);
  p->VisualizzaDatiTune();
  EXPECT_TRUE(Fotografa(p, "autotuning-idle-it"));
  const int cellaPrima = numero("map 4,1");
  Copione c;
  c.tipo = 1;
  c.foto = "autotuning";
  c.lingua = "-it";
  attesaMinimoVisibile();
  avviaUtente(c);
  esegui();
  // Read in the language shown.
  testiComeLetti();
  Lingua(0);
  EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0].text);
  EXPECT_FALSE(numero("cb 15") & 0x04) << "a map";
  EXPECT_EQ(numero("get 2:2") & 0x12, 0x10) << "calibration off, lambda emulation back on";
  EXPECT_NE(numero("map 4,1"), cellaPrima) << "the map moved by the calibrated offset";
  EXPECT_EQ(numero("get 5:7") & 0x0F, 5);
  EXPECT_NE(log().find("Tara iniettori"), std::string::npos);
}

// The ECU falls silent in step 3: a communication failure, the roll-back
// pending with its message, no success shown.
TEST_F(AutoTuningEcuTest, SilentEcuEndsTheRunAsACommunicationFailure) {
  ModBlck::AttesaPipeUsec = 3000000;
  const int32_t prima57 = numero("get 5:7");
  Copione c;
  c.azione = [this] {
    if (ModTaratura::PassoCorrente == 3) una("muta", [this] { chiedi("fault silent always"); });
    if (fatti.count("muta") && p->CmdCalCancel->isEnabled() && p->LblCalMsg->Caption().contains("<"))
      una("chiudi", [this] { p->CmdCalCancel->click(); });
    return false;
  };
  avviaUtente(c);
  esegui();
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  EXPECT_EQ(numero("get 5:7") & 0x0F, prima57 & 0x0F) << "a failed run never counts as a tuning";
  EXPECT_FALSE(p->CmdCalStart->isEnabled()) << "no new run on the lost link";
  EXPECT_EQ(ModPipe::StatoRisposta == 1, false);
  chiedi("fault clear");
}

}  // namespace

namespace {

// The ECU refuses one piece of the closing writes: the run reports the
// communication failure, never success, and the roll-back puts the ECU back.
TEST_F(AutoTuningEcuTest, ARefusedMapPieceInTheClosingWritesIsRolledBack) {
  const std::string prima = statoEcu("prima.cqn");
  const int32_t v2 = numero("get 2:2"), v6 = numero("get 2:6");
  Copione c;
  c.tipo = 0;
  c.azione = [this] {
    if (ModTaratura::PassoCorrente == 6 && p->CmdCalOk->isEnabled() && !fatti.count("rifiuto")) {
      fatti.insert("rifiuto");
      chiedi("fault status=0xFE cmd=0x13 count=1");
      p->CmdCalOk->click();
      return true;
    }
    if (fatti.count("rifiuto") && p->CmdCalCancel->isEnabled() && p->LblCalMsg->Caption().contains("<"))
      una("chiudi", [this] { p->CmdCalCancel->click(); });
    return fatti.count("rifiuto") != 0;
  };
  avviaUtente(c);
  esegui();
  ASSERT_EQ(fatti.count("rifiuto"), 1u);
  EXPECT_EQ(fatti.count("chiudi"), 1u) << "the failure waited for the user's Cancel";
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  attendiComePrima(prima, v2, v6);
  EXPECT_FALSE(numero("cb 15") & 0x04) << "no line left behind a map's configuration bytes";
}

// The bridge stops answering the program (its own time-out, not the ECU's):
// the run ends, the roll-back stays pending, the offline request follows.
TEST_F(AutoTuningEcuTest, BridgeTimeOutLeavesTheRollBackPending) {
  ModBlck::AttesaPipeUsec = 1500000;
  const int64_t pid = ModPipe::PidBridge();
  ASSERT_GT(pid, 0);
  Copione c;
  c.azione = [this, pid] {
    if (ModTaratura::PassoCorrente == 3) una("ferma", [pid] { ::kill(static_cast<pid_t>(pid), SIGSTOP); });
    if (fatti.count("ferma") && p->CmdCalCancel->isEnabled() && p->LblCalMsg->Caption().contains("<"))
      una("chiudi", [this] { p->CmdCalCancel->click(); });
    return false;
  };
  avviaUtente(c);
  esegui();
  ::kill(static_cast<pid_t>(pid), SIGCONT);
  EXPECT_EQ(fatti.count("ferma"), 1u);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_TRUE(ModMain::RichiestaOffline == 1 || ModMain::RichiestaConnessione == 1);
  EXPECT_FALSE(p->CmdCalStart->isEnabled()) << "no new run on the lost link";
  EXPECT_EQ(numero("get 2:2") & 0x01, 0x01) << "step 2's set-up stays in the ECU until the reconnection";
}

class AutoTuningEcuEdizionePrecedenteTest : public AutoTuningEcuTest {
 protected:
  void SetUp() override {
    variante = ModMain::Variante::EdizionePrecedente;
    avvia({});
  }
};

// The earlier edition: no kind buttons, a line because the ECU is in line
// mode, and a cancelled run puts back its three blocks.
TEST_F(AutoTuningEcuEdizionePrecedenteTest, LineRunFollowsTheEcuModeAndACancelRollsBack) {
  ASSERT_TRUE(ModTaratura::EdizionePrecedente());
  chiedi("cb 15=4");
  leggiTutto();
  Copione c;
  avviaUtente(c);
  esegui();
  EXPECT_FALSE(p->cmd_retta->isVisible());
  EXPECT_EQ(fatti.count("tipo"), 0u) << "no choice of result";
  EXPECT_TRUE(numero("cb 15") & 0x04) << "still a line";
  EXPECT_EQ(numero("get 2:2") & 0x02, 0);
  EXPECT_NE(log().find("Tara iniettori"), std::string::npos);

  const std::string prima = statoEcu("prima.cqn");
  const int32_t v2 = numero("get 2:2"), v6 = numero("get 2:6");
  Copione annulla;
  annulla.azione = [this] {
    if (ModTaratura::PassoCorrente == 3) una("annulla", [this] { p->CmdCalCancel->click(); });
    return false;
  };
  scatole.clear();
  avviaUtente(annulla);
  esegui();
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  const auto a = ConfigurazioneEcu(prima);
  const auto b = ConfigurazioneEcu(statoEcu("dopo.cqn"));
  for (const char* blocco : {"[BLK_3]", "[COM_PRESS]"}) EXPECT_EQ(b.at(blocco), a.at(blocco)) << blocco;
  EXPECT_EQ(numero("get 2:2"), v2);
  EXPECT_EQ(numero("get 2:6"), v6);
}

}  // namespace

namespace {

class AutoTuningEcuMkbTest : public AutoTuningEcuTest {
 protected:
  void SetUp() override {
    avvia({"--hw", "1"});
    ModMain::TipoHardware = 1;
  }
  void TearDown() override {
    AutoTuningEcuTest::TearDown();
    ModMain::TipoHardware = 2;
  }
};

// Easy mode on a first-generation ECU: the kind button is offered, the run
// ends well and the MultiAir compensation is switched on with its speed
// threshold (this car's idle ratio lies above the shipped table's entries,
// so block 16 takes the default file's table).
TEST_F(AutoTuningEcuMkbTest, EasyRunWritesTheMultiAirCompensation) {
  Copione c;
  c.tipo = 2;
  c.azione = [this] {
    if (ModTaratura::PassoCorrente == 1 && p->cmd_retta->isVisible()) {
      EXPECT_TRUE(p->cmd_Easy->isVisible());
    }
    return false;
  };
  avviaUtente(c);
  esegui();
  EXPECT_EQ(fatti.count("tipo"), 1u);
  EXPECT_TRUE(scatole.empty()) << (scatole.empty() ? "" : scatole[0].text);
  EXPECT_EQ(numero("get 2:2") & 0x02, 0);
  EXPECT_EQ(numero("get 3:50") & 0x10, 0x10) << "the MultiAir compensation is on";
  EXPECT_NE(numero("get 15:86"), 0) << "its speed threshold";
  EXPECT_EQ(numero("get 5:7") & 0x0F, 5);
}

}  // namespace
