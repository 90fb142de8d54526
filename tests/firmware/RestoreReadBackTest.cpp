// End to end through the real main window, the real Linkhop and ecusim: the
// update's restore of the vehicle's configuration meets a reset of the ECU
// half way (a second of silence, then its RAM reloaded from its flash, which
// the new firmware came with). The restore is read back before anything is
// saved: the update does not say it completed but names what the ECU does
// not hold, nothing of the mixture goes to the ECU's flash, and the
// vehicle's backup stays pending for the next update of this ECU.
#include <gtest/gtest.h>

#include <filesystem>

#include "PagineSupporto.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/AnsiText.h"
#include "mainwindow/NomiSezioni.h"
#include "integration/BridgeRig.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"

namespace {

namespace fs = std::filesystem;

class RestoreReadBackTest : public fwtest::RigAggiornamento {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    avviaRig({"--set", "serial=1111"});
  }
};

TEST_F(RestoreReadBackTest, AResetDuringTheRestoreKeepsTheBackupPendingAndSavesNothing) {
  dato("map 4,5=201");
  dato("cb 3=77");
  ModMain::RichiestaConnessione = 1;
  for (int i = 0; i < 6 && (i == 0 || ModMain::StatoConnessione != 2); ++i) mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ASSERT_EQ(ModMain::SchedaCorrente, 13);
  const std::string sospeso = firmware::FileInSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
  bool verificata = false;
  ModMain::ConfigurazioneVerificata = [&verificata] { verificata = true; };
  // The restore's second map piece meets the reset; the bridge's tries
  // outlast its silence, so the writes after it are taken.
  dato("fault reset=500 cmd=0x13 after=1");
  const firmware::Esito esito = aggiorna();
  ModMain::ConfigurazioneVerificata = nullptr;

  EXPECT_EQ(esito, firmware::Esito::ClasseC);
  // The page names, in the user's words, what the ECU read afterwards does
  // not hold of the vehicle's configuration (those the reset put back as
  // the new firmware came with them), and keeps the backup for it.
  const QString m = firmware()->Messaggio();
  EXPECT_TRUE(m.startsWith("\n" + t(91) + " ")) << m.toStdString();
  // The configuration bytes (cb 3 among them) are what the reset took back.
  ASSERT_NE(dato("cb 3"), "77");
  EXPECT_TRUE(m.contains(gui::fromAnsi(mainwindow::NomeSezioneUtente(mdi->Dizionario(), "[BLK_5]")))) << m.toStdString();
  EXPECT_TRUE(m.contains(" " + t(92) + "\n" + t(84) + "\n" + t(20) + "\n")) << m.toStdString();
  EXPECT_FALSE(verificata);
  EXPECT_TRUE(ModMain::UltimaVerifica.riavvio);
  EXPECT_FALSE(ModMain::UltimaVerifica.sezioni.empty());
  EXPECT_TRUE(fs::exists(sospeso));
  // The ECU's flash holds none of the restore: after a power cycle it runs
  // on the configuration the new firmware came with.
  dato("power-cycle");
  EXPECT_NE(dato("map 4,5"), "201");
  EXPECT_NE(dato("cb 3"), "77");
}

}  // namespace
