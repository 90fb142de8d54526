// End to end through the real main window, the real Linkhop and ecusim on a
// pseudo-terminal, clicked as a user clicks: a file opened on the files page
// while the ECU cannot take it (waiting for a firmware, or searched for
// after another car's ECU was plugged in) is refused with a word and never
// runs later on its own; a load still queued when an update begins is
// dropped with a word; and the title names a file only while the ECU holds
// it.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <filesystem>

#include "PagineSupporto.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "gui/KqButton.h"
#include "gui/ListBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"

namespace {

namespace fs = std::filesystem;

constexpr char kFile[] = "ALTRA_AUTO__.cqn";

class CaricamentoInAttesaTest : public fwtest::RigAggiornamento {
 protected:
  void SetUp() override {
    fwtest::PagineTest::SetUp();
    avviaRig({"--set", "serial=1111"});
    if (HasFatalFailure()) return;
    // Another car's file: its map cell is not the ECU's.
    dato("map 4,5=99");
    const std::string f = (cartella_.p / "dump.cqn").string();
    dato("dump-ram " + f);
    fs::copy_file(f, ModMain::CartellaDati + kFile);
    dato("map 4,5=150");
  }
  // The files page's open panel with the other car's file clicked.
  void scegliFile() { scegliNelPannello(kFile); }
  void apri() { clic(file()->get<gui::KqButton>("CmdOk")); }
  // Connected, the other car's file clicked in the open panel.
  void sulFile() {
    connetti();
    if (HasFatalFailure()) return;
    scegliFile();
  }
  // The ticks after: the file never runs, nor does the title name it.
  void maiCaricato() {
    for (int i = 0; i < 3; ++i) mdi->Timer1_Timer();
    EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
    EXPECT_NE(dato("map 4,5"), "99");
    EXPECT_FALSE(titoloColFile()) << mdi->windowTitle().toStdString();
  }
  std::string voce(int n) const { return fwtest::TestoDopo("[FrmSalvaAprifile]", n); }
  bool titoloColFile() const { return mdi->windowTitle().contains(QString::fromLatin1(kFile)); }
};

TEST_F(CaricamentoInAttesaTest, AFileOpenedWhileTheEcuWaitsForAFirmwareIsRefusedWithAWord) {
  // The file loaded: the title names it, until the ECU is found waiting
  // for a firmware (an update cut, another car's ECU).
  ASSERT_NO_FATAL_FAILURE(sulFile());
  apri();
  ASSERT_NO_FATAL_FAILURE(finoAlCollegamento());
  ASSERT_EQ(dato("map 4,5"), "99");
  ASSERT_TRUE(titoloColFile()) << mdi->windowTitle().toStdString();
  dato("boot");
  connetti();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(boot());
  EXPECT_FALSE(titoloColFile()) << mdi->windowTitle().toStdString();
  scegliFile();
  if (HasFatalFailure()) return;
  scatole.clear();
  apri();
  EXPECT_EQ(testi(), std::vector<std::string>{voce(28)});
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(titoloColFile()) << mdi->windowTitle().toStdString();

  // The update gives the ECU its configuration; the file never runs after.
  mdi->SelezioneScheda(13);
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  ASSERT_NO_FATAL_FAILURE(finoAlCollegamento());
  maiCaricato();
}

TEST_F(CaricamentoInAttesaTest, AFileOpenedWhileTheProgramSearchesForAnotherCarsEcuIsRefusedWithAWord) {
  ASSERT_NO_FATAL_FAILURE(sulFile());
  // The cable goes to another car's ECU; while the program searches for it
  // the user opens the file, and the cable is in.
  dato("unplug");
  dato("set 5:0=2222");
  scatole.clear();
  int stato = -1;
  QTimer::singleShot(200, file(), [&] {
    stato = ModMain::StatoConnessione;
    apri();
    dato("replug");
  });
  ModMain::RichiestaConnessione = 1;
  mdi->Timer1_Timer();
  ASSERT_EQ(stato, 0);
  EXPECT_EQ(testi(), std::vector<std::string>{voce(29)});
  ASSERT_NO_FATAL_FAILURE(finoAlCollegamento());
  ASSERT_EQ(dato("get 5:0"), "2222");
  maiCaricato();
}

TEST_F(CaricamentoInAttesaTest, ALoadStillQueuedWhenAnUpdateBeginsIsDroppedWithAWord) {
  ASSERT_NO_FATAL_FAILURE(sulFile());
  // Open, then Update on the firmware page before the next tick.
  apri();
  ASSERT_EQ(ModMain::OperazioneRichiesta, 18);
  const std::string percorso = ModMain::FileConfigurazioneDaCaricare;
  mdi->SelezioneScheda(13);
  clic("CmdUpdate");
  scatole.clear();
  mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 6);
  EXPECT_EQ(testi(), std::vector<std::string>{fwtest::TestoDopo("[MDIFrm_CaricamentoLasciato]", 1) + "\r\n" + percorso});
  EXPECT_EQ(ModMain::OperazioneRichiesta, 0);
  EXPECT_FALSE(titoloColFile()) << mdi->windowTitle().toStdString();
  clic("CmdOk");
  ASSERT_EQ(firmware()->UltimoEsito(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  ASSERT_NO_FATAL_FAILURE(finoAlCollegamento());
  maiCaricato();
  // The ECU's own configuration, carried across.
  EXPECT_EQ(dato("map 4,5"), "150");
}

}  // namespace
