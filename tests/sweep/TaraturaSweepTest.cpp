// The fault sweep over the auto-tuning's put-back: a run started from the
// page as the user starts it, the cable pulled during its idle sampling (its
// set-up already written), then plugged in again; the connection that
// follows reads the ECU and writes back the settings the run saved before
// changing them. Every request of that put-back meets a reset, a lost answer
// or a pull in turn. The page may say the ECU is put back only when it is
// (working memory and flash as before the run, block 2's flags included);
// otherwise it says the settings were not all written back, keeps them, and
// the connection after puts the ECU back.
#include <gtest/gtest.h>

#include <filesystem>

#include <QTest>
#include <string>
#include <vector>

#include "Sweep.h"
// The auto-tuning page tests' rig, compiled into this program too.
#include "autotuningpage/AutoTuningSupport.cpp"
#include "autotuningpage/AutoTuningSupport.h"
#include "mainwindow/ProcedureTaratura.h"
#include "shell/BarraPulsanti.h"
#include "shell/FRM_KVRMenu.h"
#include "support/CaseNames.h"

namespace {

// The connection's identification and full read, then the put-back: block 2
// back to petrol and read, the copies written back each with its read, the
// map and its configuration bytes, and the read-back of everything written.
const std::vector<sweep::Fase>& fasiRimessa() {
  static const std::vector<sweep::Fase> f = {
      {"Connection", {}},
      // The full read ends with block 21's read.
      {"ToPetrol", sweep::Dopo(0x9D)},
      {"Copies", sweep::Comando({0x11})},
      {"Axes", sweep::Comando({0x4C})},
      {"Map", sweep::Comando({0x13})},
      {"ReadBack", sweep::Dopo(0x31)},
      // The poll of the same tick, once the put-back is done.
      {"Poll", sweep::Comando({0x0C})},
  };
  return f;
}

const std::vector<sweep::Tipo>& tipiRimessa() {
  static const std::vector<sweep::Tipo> t = sweep::Tipi({
      {"ToPetrol", 0x0D, 1}, {"ToPetrol", 0x10, 0}, {"Copies", 0x11, 0}, {"Copies", 0x0E, 1}, {"Copies", 0x10, 1},
      {"Copies", 0x0D, 3}, {"Copies", 0x3B, 0}, {"Copies", 0x38, 1}, {"Copies", 0x6F, 0}, {"Copies", 0x6E, 1},
      {"Copies", 0x77, 0}, {"Copies", 0x76, 1}, {"Copies", 0x2C, 0}, {"Copies", 0x2B, 1}, {"Axes", 0x4C, 0},
      {"Axes", 0x4F, 0}, {"Axes", 0x4B, 2}, {"Axes", 0x4E, 2}, {"Map", 0x13, 0}, {"Map", 0x32, 0}, {"Map", 0x12, 5},
      {"Map", 0x31, 1}, {"ReadBack", 0x0D, 4}, {"ReadBack", 0x0E, 2}, {"ReadBack", 0x38, 2}, {"ReadBack", 0x6E, 2},
      {"ReadBack", 0x76, 2}, {"ReadBack", 0x4B, 4}, {"ReadBack", 0x4E, 4}, {"ReadBack", 0x12, 10},
      {"ReadBack", 0x31, 2},
  });
  return t;
}

class TaraturaRig : public ::testing::Test, public autotuningtest::TaraturaSuEcusim {
 protected:
  void TearDown() override { chiudi(); }
  void chiudi() {
    if (!aperto_) return;
    aperto_ = false;
    chiudiCorsa();
    ecu.ferma();
  }
  // A fresh rig: the tests' car with the lambda emulation on, the whole
  // program connected by its own link on the auto-tuning page, reached as
  // the user reaches it.
  void prepara() {
    chiudi();
    aperto_ = true;
    // Nothing a run before left (the run's files, the copies its put-back
    // kept) meets this one: only the request logs stay.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(cartella.p, ec))
      if (e.path().extension() != ".log") std::filesystem::remove_all(e.path(), ec);
    fatti.clear();
    log.file((cartella.p / ("sim" + std::to_string(++corse_) + ".log")).string());
    avviaAutoEBridge({"--log", log.file()});
    if (HasFatalFailure()) return;
    dato("set 2:2=16");
    ModMain::PreparaVarianteEPercorsi(ModMain::Variante::Principale, (rig::Stage() / "bin").string());
    ModMain::CartellaProgramma = cartella.p.string();
    ModMain::FilePortaCom = (cartella.p / "PortCom.ini").string();
    rig::ScriviRighe(cartella.p / "PortCom.ini", {"1"});
    tuttoIlProgramma = true;
    Prepara();
    fileDellaCorsa();
    connessa();
    if (HasFatalFailure()) return;
    auto* menu = dynamic_cast<shell::FRM_KVRMenu*>(mdi->Form("FRM_KVRMenu"));
    auto* sezioni = dynamic_cast<shell::BarraPulsanti*>(mdi->Form("FRM_KVRMenuTop2"));
    p = dynamic_cast<autotuning::FrmAutoTuning*>(mdi->Form("FrmAutoTuning"));
    ASSERT_TRUE(menu && sezioni && p);
    premi(menu->BUT_Round(1));
    premi(sezioni->BUT_Menu(2));
    ASSERT_EQ(ModMain::SchedaCorrente, 5);
    prima = statoEcu("prima.cqn");
    v2 = numero("get 2:2");
    v6 = numero("get 2:6");
  }
  // The window's ticks until it is connected with nothing asked for.
  void connessa() {
    for (int i = 0; i < 20 && (i == 0 || ModMain::StatoConnessione != 2 || ModMain::RichiestaConnessione != 0); ++i) {
      if (ModMain::StatoConnessione != 2 && ModMain::RichiestaConnessione == 0) ModMain::RichiestaConnessione = 1;
      mdi->Timer1_Timer();
    }
    ASSERT_EQ(ModMain::StatoConnessione, 2);
  }

  // Start, the run in the window's tick, the user answering the page: Ok on
  // the injector, a map; the cable pulled once the idle sampling begins.
  void corsaInterrotta() {
    utente.disconnect();
    QObject::connect(&utente, &QTimer::timeout, [this] {
      const int passo = ModTaratura::PassoCorrente;
      if (passo == 1 && p->CmbTipoInj->isEnabled() && p->CmdCalOk->isEnabled())
        una("iniettore", [this] { premi(p->CmdCalOk); });
      if (passo == 1 && p->cmd_mappa->isVisible()) una("tipo", [this] { premi(p->cmd_mappa); });
      if (passo == 3) una("stacca", [this] { dato("unplug"); });
    });
    utente.start(20);
    premi(p->CmdCalStart);
    ASSERT_EQ(ModMain::RichiestaAutoTuning, 1);
    mdi->Timer1_Timer();
    utente.stop();
    ASSERT_EQ(fatti.count("stacca"), 1u) << "the cable was pulled during the run";
    ASSERT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0) << "the put-back left to the connection";
  }
  // The cable back, `guasto` set first: the connection and its put-back.
  void rimetti(const sweep::Prova* guasto) {
    corsaInterrotta();
    if (HasFatalFailure()) return;
    if (guasto) dato("fault " + sweep::Specifica(*guasto));
    log.segna();
    scatole.clear();
    dato("replug");
    finoAlRinvio();
  }
  // The window's ticks until a connection has written the saved settings
  // back, or tried to.
  void finoAlRinvio() {
    bool concluso = false;
    const auto originale = mainwindow::RinvioTaraturaConcluso;
    mainwindow::RinvioTaraturaConcluso = [&](mainwindow::MDIFrm& f, bool rimesso) {
      concluso = true;
      if (originale) originale(f, rimesso);
    };
    for (int i = 0; i < 20 && !concluso; ++i) {
      if (ModMain::StatoConnessione != 2 && ModMain::RichiestaConnessione == 0) ModMain::RichiestaConnessione = 1;
      mdi->Timer1_Timer();
    }
    mainwindow::RinvioTaraturaConcluso = originale;
    ASSERT_TRUE(concluso) << "no connection wrote the settings back";
  }
  std::vector<sweep::Punto> asciutta() {
    prepara();
    if (HasFatalFailure()) return {};
    rimetti(nullptr);
    EXPECT_EQ(testi(), std::vector<std::string>{});
    EXPECT_TRUE(p->LblCalMsg->Caption().contains(voce(14))) << p->LblCalMsg->Caption().toStdString();
    const auto r = log.richieste();
    return sweep::Punti(r, sweep::DividiInFasi(r, fasiRimessa()));
  }

  // Working memory and flash as before the run, block 2's flags included.
  void comePrima(const char* quando) {
    const auto a = autotuningtest::ConfigurazioneEcu(prima);
    const auto b = autotuningtest::ConfigurazioneEcu(statoEcu("dopo.cqn"));
    for (const auto& [nome, valore] : a) {
      const auto it = b.find(nome);
      EXPECT_TRUE(it != b.end() && it->second == valore) << nome << " " << quando;
    }
    EXPECT_EQ(numero("get 2:2"), v2) << quando;
    EXPECT_EQ(numero("get 2:6"), v6) << quando;
  }
  bool dettoRimesso() const { return p->LblCalMsg->Caption().contains(voce(14)); }

  std::string invariante(const sweep::Prova& pr) {
    const bool rimesso = dettoRimesso();
    const std::vector<std::string> t = testi();
    if (rimesso) {
      EXPECT_EQ(t, std::vector<std::string>{}) << "put back, and a box besides";
      EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
      comePrima("when the page says it is put back");
      return "done";
    }
    // Not put back: said so, the settings kept for the next connection,
    // which puts the ECU back.
    EXPECT_EQ(t.size(), 1u) << "the page neither says put back nor why not: "
                            << p->LblCalMsg->Caption().toStdString();
    EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0) << "the settings kept for the next connection";
    dato("fault clear");
    if (pr.guasto == sweep::Guasto::Stacco) dato("replug");
    ModMain::RichiestaConnessione = 1;
    finoAlRinvio();
    if (HasFatalFailure()) return "not-put-back";
    EXPECT_TRUE(dettoRimesso()) << "the connection after: " << p->LblCalMsg->Caption().toStdString();
    comePrima("after the connection that follows");
    return "put-back-later";
  }

  sweep::Registro log;
  std::string prima;
  int32_t v2 = -1, v6 = -1;

 private:
  bool aperto_ = false;
  int corse_ = 0;
};

class TaraturaSweep : public TaraturaRig, public ::testing::WithParamInterface<sweep::Tipo> {};

TEST_P(TaraturaSweep, PutBackOnlyWhenTheEcuHoldsItElseSaidAndDoneLater) {
  sweep::Esegui(
      "put-back", GetParam(), [this] { return asciutta(); },
      [this](const sweep::Prova& pr) -> std::string {
        prepara();
        if (HasFatalFailure()) return "no-rig";
        rimetti(&pr);
        if (HasFatalFailure()) return "no-run";
        sweep::ControllaPunto(log, fasiRimessa(), pr, !sweep::Completo());
        return invariante(pr);
      });
}

class TaraturaTabella : public TaraturaRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(TaraturaTabella, HasEveryKindOfRequestOfThePutBack) {
  auto punti = asciutta();
  if (HasFatalFailure()) return;
  punti.erase(std::remove_if(punti.begin(), punti.end(),
                             [](const sweep::Punto& p) { return p.fase == "Connection" || p.fase == "Poll"; }),
              punti.end());
  EXPECT_EQ(sweep::TipiMancanti(punti, tipiRimessa()), std::vector<std::string>{}) << sweep::TabellaDi(punti);
}

INSTANTIATE_TEST_SUITE_P(sweep, TaraturaTabella, ::testing::Values("table"), casenames::ByText());

INSTANTIATE_TEST_SUITE_P(sweep, TaraturaSweep, ::testing::ValuesIn(tipiRimessa()), casenames::ByCaseName());

}  // namespace
