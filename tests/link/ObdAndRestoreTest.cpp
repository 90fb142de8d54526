// The OBD initialisation against the simulated car, and the restore of the
// settings an interrupted auto-tuning had saved.
#include "LinkRig.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/Wait.h"
#include "support/CaseNames.h"

namespace linkrig {
namespace {

using ModBlck::BlocchiEcu;

// Brings up the main window on a live link to the simulated ECU, then drives two flows over it:
// the OBD initialisation, called directly with a pause hook playing the user, and the restore of
// saved settings, which a connection tick starts. Tests steer both through the ModMain globals and
// the BlocchiEcu values, so these are set after the link is up and before the run. Results are
// read back from the program's memory and from the simulator, which shows what really reached the
// ECU.
class ObdAndRestoreTest : public LinkTest {
 protected:
  void Collega(const std::vector<std::string>& extra = {}) {
    AvviaEcu(extra);
    AvviaBridge();
    CreaFinestra();
    ASSERT_TRUE(Tick());
  }
  // Runs the initialisation as the executor does; the user presses the
  // window's button once the run is over (and, when asked, during it).
  void Inizializza(int annullaDopoPause = -1) {
    int pause = 0;
    ModBlck::PausaProcedura = [&pause, annullaDopoPause](double us) {
      platform::waitMicros(us);
      // The count starts at 1, so the default -1 matches no pause and the button is then pressed
      // only after the result has left 255, its value while the run lasts.
      if (++pause == annullaDopoPause || ModMain::EsitoInizializzazioneObd != 255)
        ModMain::AnnullaInizializzazioneObd = -1;
    };
    ModMain::StatoConnessione = 3;
    mdi->InizializzaObd();
    ModMain::StatoConnessione = 2;
    // The hook holds a reference to the local counter, so it must be gone before this function
    // returns.
    ModBlck::PausaProcedura = nullptr;
  }
};

TEST_F(ObdAndRestoreTest, ObdInitialisationFindsTheCarsProtocolAndEngineEcu) {
  Collega();
  const int32_t modo = ModPipe::BancoCorrente;
  // Stored code 5: its first try fails (the car speaks 6), the scan finds 6.
  BlocchiEcu[12].Valori[1] = 5;
  Inizializza();
  EXPECT_EQ(ModMain::InizializzazioneObdRiuscita, -1);
  EXPECT_EQ(ModMain::EsitoInizializzazioneObd, 0);
  const auto& v12 = BlocchiEcu[12].Valori;
  EXPECT_EQ(v12[1], 6);
  // Four bytes, high byte first: 0x000007E8, the standard CAN identifier of an engine ECU's OBD
  // replies.
  EXPECT_EQ((std::vector<int32_t>{v12[14], v12[15], v12[16], v12[17]}), (std::vector<int32_t>{0, 0, 7, 0xE8}));
  EXPECT_EQ(v12[18], 3);  // PID 03 supported
  EXPECT_EQ(v12[19], 6);
  EXPECT_EQ(ecu.valore("12:1").value_or(-1), 6);
  // Both bits must be set; an unanswered query counts as 0 and fails.
  EXPECT_EQ(ecu.valore("2:2").value_or(0) & 0x0C, 0x0C);
  EXPECT_NE(BlocchiEcu[19].Valori[20], 0);  // the bitmap of PIDs 01 to 20
  EXPECT_EQ(ModPipe::BancoCorrente, modo);
  EXPECT_EQ(ModMain::AnnullaInizializzazioneObd, -1);
  EXPECT_TRUE(scatole.empty());
  // The live poll reads the OBD block from now on.
  for (int t = 0; t < 6; ++t) ASSERT_TRUE(Tick());
  EXPECT_EQ(BlocchiEcu[12].Ciclico, -1);
}

struct CasoObd {
  const char* nome;
  std::vector<std::string> comandi;  // control commands before the run
  // -1 for a run that nobody cancels.
  int annullaDopoPause;
  int32_t codice;  // the protocol code stored in block 12
  uint8_t esito;
};

class ObdFailures : public ObdAndRestoreTest, public ::testing::WithParamInterface<CasoObd> {};

TEST_P(ObdFailures, EndsWithItsResultAndGivesTheBridgeBack) {
  const CasoObd& c = GetParam();
  Collega();
  // A refused command ends the test here, before a run without its fault could give a misleading
  // result.
  for (const std::string& k : c.comandi) ASSERT_EQ(ecu.chiedi(k).rfind("OK", 0), 0u) << k;
  BlocchiEcu[12].Valori[1] = c.codice;
  const int32_t modo = ModPipe::BancoCorrente;
  Inizializza(c.annullaDopoPause);
  // A cancelled run ends with result 0, just as a successful one does; this flag tells them apart.
  EXPECT_EQ(ModMain::InizializzazioneObdRiuscita, 0);
  EXPECT_EQ(ModMain::EsitoInizializzazioneObd, c.esito);
  EXPECT_EQ(ModPipe::BancoCorrente, modo);
  // An unanswered query gives -1, whose bit 3 is set, so silence from the simulator fails too.
  EXPECT_EQ(ecu.valore("2:2").value_or(-1) & 0x08, 0);
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
}

std::string CaseName(const CasoObd& c) { return c.nome; }
void PrintTo(const CasoObd& c, std::ostream* os) { *os << CaseName(c); }

INSTANTIATE_TEST_SUITE_P(
    Link, ObdFailures,
    ::testing::Values(CasoObd{"cancelled_while_waiting_for_the_key", {"key off"}, 3, 6, 0},
                      CasoObd{"no_protocol", {"fault car=silent always"}, -1, 6, 2},
                      CasoObd{"stored_code_not_supported", {}, -1, 9, 2},
                      CasoObd{"no_engine_ecu", {"fault car.no-pid06=0 always"}, -1, 6, 3}),
    casenames::ByCaseName());

// Sets up a lost tuning session: ModMain holds copies of the good blocks while the ECU holds a
// changed value 3:20.
class RestoreTest : public ObdAndRestoreTest {
 protected:
  // The copies as the auto-tuning keeps them, then its own set-up left in
  // the ECU when the link was lost.
  void Interrompi() {
    auto& r = ModMain::RisultatiTaratura;
    r.Blocco2 = BlocchiEcu[2];
    r.Blocco3 = BlocchiEcu[3];
    r.Blocco15 = BlocchiEcu[15];
    r.Blocco9 = BlocchiEcu[9];
    r.ByteConfigurazione.assign(ModBlck::ByteConfigurazione.begin(), ModBlck::ByteConfigurazione.end());
    // Taken before the simulator is changed, so it equals the value inside the saved copy of block
    // 3.
    originale = BlocchiEcu[3].Valori[20];
    ASSERT_EQ(ecu.chiedi("set 3:20=" + std::to_string(originale + 5)).rfind("OK", 0), 0u);
    // -1.0 marks a restore as pending and the connect request makes the next tick run it; a
    // finished restore leaves 0.0.
    ModMain::TaraturaInterrottaMarcatore = -1.0;
    ModMain::RichiestaConnessione = 1;
  }
  int32_t originale = 0;
};

TEST_F(RestoreTest, TheNextConnectionWritesTheSavedSettingsBack) {
  Collega();
  Interrompi();
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ecu.valore("3:20").value_or(-1), originale);
  EXPECT_EQ(BlocchiEcu[3].Valori[20], originale);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
  EXPECT_EQ(ModPipe::BancoCorrente, 0);
  EXPECT_TRUE(scatole.empty());
}

TEST_F(RestoreTest, StoppedPartWayKeepsItsMarkerTellsTheUserAndFinishesLater) {
  Collega();
  Interrompi();
  // The fault lasts until cleared, so repeating the write within the same tick cannot get past it.
  ASSERT_EQ(ecu.chiedi("fault status=0xFE cmd=0x3B always").rfind("OK", 0), 0u);
  Tick();
  EXPECT_TRUE(Mostrato("E401"));
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, -1.0);
  EXPECT_EQ(ModPipe::BancoCorrente, 0) << "the bridge's mode comes back";
  // The copies must outlive the failed attempt, because the later one writes from them.
  EXPECT_FALSE(ModMain::RisultatiTaratura.Blocco9.Richiesta.empty());
  ASSERT_EQ(ecu.chiedi("fault clear").rfind("OK", 0), 0u);
  // A new wrong value, +7 instead of +5, proves that the second attempt writes 3:20 itself and
  // does not profit from anything the first one managed.
  ASSERT_EQ(ecu.chiedi("set 3:20=" + std::to_string(originale + 7)).rfind("OK", 0), 0u);
  ModMain::RichiestaConnessione = 1;
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ecu.valore("3:20").value_or(-1), originale);
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
}

TEST_F(RestoreTest, MissingCopiesWriteNothingAndSaySo) {
  Collega();
  Interrompi();
  // One empty copy is enough to stop the whole restore: block 3 is still saved, yet 3:20 stays at
  // +5. The marker is cleared all the same, so the restore is no longer pending.
  ModMain::RisultatiTaratura.Blocco9.Richiesta.clear();
  ASSERT_TRUE(Tick());
  EXPECT_EQ(ecu.valore("3:20").value_or(-1), originale + 5);
  EXPECT_TRUE(Mostrato("E402"));
  EXPECT_EQ(ModMain::TaraturaInterrottaMarcatore, 0.0);
}

TEST_F(RestoreTest, GoingOfflineFirstTellsTheUser) {
  Collega();
  Interrompi();
  // Interrompi left a connect request behind; it is withdrawn so that the tick acts on the offline
  // request alone.
  ModMain::RichiestaConnessione = 0;
  ModMain::RichiestaOffline = 1;
  Tick();
  EXPECT_EQ(ModMain::StatoConnessione, 4);
  EXPECT_TRUE(Mostrato("E403"));
  EXPECT_EQ(ecu.valore("3:20").value_or(-1), originale + 5);
}

}  // namespace
}  // namespace linkrig
