// Updates cut off at every step, through the real Linkhop and ecusim: each
// row cuts the link at one point (the simulated ECU goes silent until it is
// plugged in again) or stretches the restart past the bridge's resends. The
// program then reconnects, reaches the firmware page, updates again to
// success and ends with the configuration of before the update in the ECU,
// restored by the update or loaded through the files page from the backup
// the first update kept.
#include <gtest/gtest.h>

#include <filesystem>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/KqButton.h"
#include "integration/BridgeRig.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"
#include "support/FineBridge.h"

namespace {

struct Interruzione {
  const char* nome;
  // The cut: a fault switch given the number of chunks, or "" for none.
  std::string (*guasto)(int chunk);
  int restartMs;  // -1: the ECU's own
  // The bridge process is killed at the first blink after the chunk writes;
  // the program is then started again, as the user would.
  bool uccidiBridge = false;
};

class InterruzioniTest : public fwtest::RigAggiornamento, public ::testing::WithParamInterface<Interruzione> {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    std::vector<std::string> argomenti;
    if (GetParam().restartMs >= 0) argomenti = {"--set", "restart_ms=" + std::to_string(GetParam().restartMs)};
    avviaRig(argomenti);
  }
  // Ticks until the link is idle again (connected), or up to `n` ticks.
  void finoAlCollegamento(int n = 6) {
    for (int i = 0; i < n && ModMain::StatoConnessione != 2; ++i) mdi->Timer1_Timer();
  }
  firmware::Esito aggiorna() {
    auto* p = firmware();
    EXPECT_EQ(ModMain::SchedaCorrente, 13);
    p->get<gui::KqButton>("CmdUpdate")->Click();
    mdi->Timer1_Timer();
    EXPECT_EQ(ModMain::StatoConnessione, 6);
    p->get<gui::KqButton>("CmdOk")->Click();
    return p->UltimoEsito();
  }
};

TEST_P(InterruzioniTest, ACutUpdateIsUpdatedAgainAndTheConfigurationComesBack) {
  dato("map 4,5=201");
  dato("cb 3=77");
  ModMain::RichiestaConnessione = 1;
  finoAlCollegamento(1);
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  int chunk = 0;
  for (int32_t o = 0; o <= ModMain::DimensioneDatiFlash; o += 128)
    chunk += firmware::ComponiChunk(ModMain::ZoneFlash[0][0] + o, ModMain::DatiFlash, ModMain::ZoneFlash[0][0]).tuttoFF ? 0 : 1;
  ASSERT_GT(chunk, 2);

  const std::string guasto = GetParam().guasto ? GetParam().guasto(chunk) : std::string();
  if (!guasto.empty()) dato("fault " + guasto);
  int pause = 0;
  if (GetParam().uccidiBridge)
    ModBlck::PausaProcedura = [&pause](double us) {
      // Two bar growths of six pauses each come before the chunks.
      if (++pause == 13) ModPipe::TerminaBridge();
      ModLingue::AttendiMicrosecondi(us);
    };
  const firmware::Esito primo = aggiorna();
  if (GetParam().uccidiBridge) {
    EXPECT_NE(primo, firmware::Esito::Riuscito);
    ModBlck::PausaProcedura = nullptr;
    // The program is started again: a new bridge, no request left over.
    ModMain::RichiestaUscita = ModMain::RichiestaOffline = 0;
    ASSERT_TRUE(rig::AvviaBridgeSuCom1(cartella_.p, ecu.pty, {"[NumResend]", "2"}));
    firmware()->get<gui::KqButton>("CmdCancel")->Click();
  } else if (!guasto.empty()) {
    EXPECT_NE(primo, firmware::Esito::Riuscito);
    ASSERT_NO_FATAL_FAILURE(riattacca());
    firmware()->get<gui::KqButton>("CmdCancel")->Click();
  } else {
    EXPECT_EQ(primo, firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  }
  finoAlCollegamento();

  if (primo != firmware::Esito::Riuscito) {
    // Connected to the old firmware, or to the boot loader of an ECU left
    // erased or half written: the firmware page either way.
    ASSERT_EQ(ModMain::SchedaCorrente, 13);
    ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
    finoAlCollegamento();
    ASSERT_EQ(ModMain::StatoConnessione, 2);
  }
  if (dato("map 4,5") != "201") {
    // The backup of before the first update: its copy in the user's data
    // folder, the ECU's oldest.
    const auto copie = firmware::CopieDellEcu(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
    const std::string backup = copie.empty() ? ModMain::FileBackupConfigurazione : copie.back();
    mdi->SelezioneScheda(21);
    auto* f = file();
    f->ScegliFile = [backup](QWidget*, bool, const QString&) { return QString::fromStdString(backup); };
    f->CmdApriTutto_Click();
    f->CmdCerca_Click();
    ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
    mdi->Timer1_Timer();
  }
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("cb 3"), "77");
}

std::string nessuno(int) { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Firmware, InterruzioniTest,
    ::testing::Values(
        Interruzione{"BackupReads", [](int) { return std::string("drop-after=2 cmd=0x12 mode=silent"); }, -1},
        Interruzione{"EnterProgramming", [](int) { return std::string("drop-after=0 cmd=0x06 mode=silent"); }, -1},
        Interruzione{"Erase", [](int) { return std::string("drop-after=0 cmd=0x07 mode=silent"); }, -1},
        Interruzione{"FirstChunk", [](int) { return std::string("drop-after=0 cmd=0x08 mode=silent"); }, -1},
        Interruzione{"MiddleChunk",
                     [](int n) { return "drop-after=" + std::to_string(n / 2) + " cmd=0x08 mode=silent"; }, -1},
        Interruzione{"LastChunk",
                     [](int n) { return "drop-after=" + std::to_string(n - 1) + " cmd=0x08 mode=silent"; }, -1},
        Interruzione{"EndOfProgramming", [](int) { return std::string("drop-after=0 cmd=0x0A mode=silent"); }, -1},
        Interruzione{"ProductionData", [](int) { return std::string("drop-after=0 cmd=0x2C mode=silent"); }, -1},
        Interruzione{"RestoreWrites", [](int) { return std::string("drop-after=1 cmd=0x13 mode=silent"); }, -1},
        Interruzione{"LongRestart", nessuno, 4000},
        Interruzione{"BridgeKilled", nessuno, -1, true}),
    [](const ::testing::TestParamInfo<Interruzione>& i) { return std::string(i.param.nome); });

}  // namespace
