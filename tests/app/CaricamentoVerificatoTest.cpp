// End to end: the real main window connected through the real Linkhop to the
// simulated ECU opens a configuration file from the files page as the user
// does. The file is the car's own configuration, saved from the ECU and then
// taken out of its working memory again. A load counts only when the ECU
// gives back what was written: a reset in the middle of it leaves the ECU's
// flash copy (read after a power cycle) as it was, whole, and a box that
// names the file and what did not take; without the reset the ECU holds the
// file, saved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FinestraSulBridge.h"
#include "core/FirmwareImage.h"
#include "core/ModMain.h"
#include "ecu/EcuText.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/TextFile.h"
#include "shell/RegistroForm.h"

void RegistraPagine_firmware(mainwindow::OpzioniMDIFrm& o);

namespace {

using Sezioni = std::map<std::string, std::string>;

// What the ECU holds of its own accord and no load from the files page sets:
// its live data, its errors and their freeze frame, the car's answers, its
// production data and identification, the sample tables a load clears, and
// the installer archive, which the program adds its records to after a load.
const char* const kNonConfigurazione[] = {"[BLK_1]", "[ERROR_ECU]", "[FREEZE_FRAME]", "[OBD_DATA_VAR]", "[OBD_INFO_ERR]",
                                          "[TBenz]", "[TGas]",      "[TRisult]",      "[TIsto]",        "[TGasExt]",
                                          "[TIstoExt]", "[TBenzExt]", "[BLK_DINST]"};

class CaricamentoVerificatoTest : public apptest::FinestraSulBridge {
 protected:
  void SetUp() override {
    ApriSulBridge({shell::RegistraForm, RegistraPagine_firmware}, true);
    if (HasFatalFailure()) return;
    ModMain::RichiestaConnessione = 0;
    ModMain::FirmwareAtteso = ModMain::LeggiIdFirmware(2);
    // The car's own configuration, saved in a file, then gone from the
    // ECU's working memory: the ECU runs on its flash copy, the template.
    ConfigurazioneDellAuto();
    dato("dump-ram " + percorso());
    dato("power-cycle");
    connetti();
  }

  // The file opened from the files page as the user does: its open button,
  // the file's line of the list, OK; the next tick carries the load out.
  void apri() {
    scegliFile();
    if (HasFatalFailure()) return;
    caricaFile();
  }
  // apri(), watching the hook of a configuration written and read back
  // whole: true when the load called it.
  bool apriEVerificata() {
    bool verificata = false;
    ModMain::ConfigurazioneVerificata = [&verificata] { verificata = true; };
    apri();
    ModMain::ConfigurazioneVerificata = nullptr;
    return verificata;
  }
  // The configuration sections of a file the ECU wrote (its working memory
  // or, after a power cycle, its flash copy).
  static Sezioni configurazione(const std::string& file) {
    Sezioni s = ModMain::LeggiSezioni(platform::readLines(file).value_or(std::vector<std::string>{}));
    for (const char* n : kNonConfigurazione) s.erase(n);
    s.erase("[INFO]");
    s.erase("[NOTE]");
    return s;
  }
  Sezioni ram(const std::string& nome) {
    const std::string f = cartella().path().toStdString() + "/" + nome;
    dato("dump-ram " + f);
    return configurazione(f);
  }
  Sezioni flash(const std::string& nome) {
    dato("power-cycle");
    return ram(nome);
  }
  static std::string voce(int n) { return testoDopo("[MDIFrm_Verifica]", n); }
  bool titoloNominaFile() const {
    return !ModMain::SuffissoTitolo.empty() || mdi->windowTitle().contains(QStringLiteral("FIAT_PANDA"));
  }
};

TEST_F(CaricamentoVerificatoTest, AResetInTheMiddleOfTheLoadSavesNothingAndSaysWhatDidNotTake) {
  const Sezioni prima = ram("prima.cqn");
  ASSERT_NE(prima, configurazione(percorso()));
  // The third map piece meets the reset: lost, a second of silence, then
  // the ECU runs on its flash copy; the bridge's next try gets through.
  dato("fault reset cmd=0x13 after=2");
  apri();
  if (HasFatalFailure()) return;

  ASSERT_EQ(testi().size(), 1u);
  const std::string t = testi()[0];
  // Restarted, put back on what it held, said so, with the file's name.
  EXPECT_EQ(t.rfind(voce(12) + "\r\n" + voce(4) + "\r\n" + voce(13), 0), 0u) << t;
  EXPECT_NE(t.find(voce(2) + " " + percorso()), std::string::npos) << t;
  EXPECT_EQ(voce(12).rfind("The configuration file did not take", 0), 0u);
  EXPECT_FALSE(titoloNominaFile());
  EXPECT_EQ(ModMain::UltimaVerifica.stato, ModBlck::StatoEcuDopoScrittura::Precedente);

  // The ECU runs on one configuration, its own of before: its working
  // memory put back (the map pieces written after the restart too), and
  // nothing went to the flash.
  EXPECT_EQ(ram("dopo-ram.cqn"), prima);
  EXPECT_EQ(flash("dopo.cqn"), prima);
  // The pages show what the ECU holds: the next tick reads it again.
  EXPECT_EQ(ModMain::RichiestaConnessione, 1);
  dato("fault clear");
  connetti();
  EXPECT_EQ(ModBlck::MappaInTesto(ModBlck::MappaIniezione), ecutext::hexToBytes(dato("table map")));
  ASSERT_FALSE(scatole.empty());
  EXPECT_TRUE(FotografaScatola(scatole[0], "files-load-not-taken"));

  // The same in Italian: the load again, with the same restart.
  Lingua(1);
  EXPECT_EQ(voce(12).rfind("Il file di configurazione non \xE8 stato recepito", 0), 0u);
  dato("fault reset cmd=0x13 after=2");
  apri();
  if (HasFatalFailure()) return;
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0].rfind(voce(12) + "\r\n" + voce(4) + "\r\n" + voce(13), 0), 0u) << testi()[0];
  EXPECT_TRUE(FotografaScatola(scatole[0], "files-load-not-taken-it"));
}

// The cable pulled while the map is written: whether the piece it went on
// took, and whether the ECU restarted since, only a read tells. The box says
// so; the next connection reads the ECU, puts it back on what it had and
// says it, the pages showing what it holds.
TEST_F(CaricamentoVerificatoTest, ALoadCutByThePullIsJudgedAtTheNextConnectionWhichPutsTheEcuBack) {
  const Sezioni prima = ram("prima.cqn");
  for (int lingua : {0, 1}) {
    SCOPED_TRACE(lingua == 0 ? "English" : "Italian");
    Lingua(lingua);
    scatole.clear();
    dato("fault drop-after=2 cmd=0x13 mode=silent");
    apri();
    if (HasFatalFailure()) return;
    ASSERT_EQ(testi().size(), 1u);
    const std::string t = testi()[0];
    EXPECT_EQ(t.rfind(voce(28) + "\r\n" + testoDopo("[MDIFrm_CaricamentoInterrotto]", 1) + "\r\n" + voce(25), 0), 0u)
        << t;
    EXPECT_EQ(t.find(voce(14)), std::string::npos) << "no sections named before the read" << t;
    EXPECT_NE(t.find(voce(2) + " " + percorso()), std::string::npos) << t;
    EXPECT_FALSE(titoloNominaFile());
    EXPECT_TRUE(FotografaScatola(scatole[0], lingua == 0 ? "files-load-link-lost" : "files-load-link-lost-it"));

    dato("fault clear");
    dato("replug");
    for (int i = 0; i < 20 && (i == 0 || ModMain::StatoConnessione != 2 || ModMain::RichiestaConnessione != 0); ++i) {
      if (ModMain::StatoConnessione != 2 && ModMain::RichiestaConnessione == 0) ModMain::RichiestaConnessione = 1;
      mdi->Timer1_Timer();
    }
    ASSERT_EQ(ModMain::StatoConnessione, 2);
    ASSERT_EQ(testi().size(), 2u);
    const std::string dopo = testi()[1];
    EXPECT_EQ(dopo.rfind(voce(26) + "\r\n" + voce(13), 0), 0u) << dopo;
    EXPECT_NE(dopo.find(voce(2) + " " + percorso()), std::string::npos) << dopo;
    EXPECT_TRUE(FotografaScatola(scatole[1], lingua == 0 ? "files-load-read-again" : "files-load-read-again-it"));
    EXPECT_FALSE(titoloNominaFile());
    EXPECT_EQ(ModBlck::MappaInTesto(ModBlck::MappaIniezione), ecutext::hexToBytes(dato("table map")));
    EXPECT_EQ(ram("dopo-ram.cqn"), prima);
    EXPECT_EQ(flash("dopo.cqn"), prima);
    connetti();
  }
}

TEST_F(CaricamentoVerificatoTest, AFileTheEcuGivesBackAsWrittenIsSavedWhole) {
  const bool verificata = apriEVerificata();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty());
  EXPECT_TRUE(verificata);
  EXPECT_TRUE(titoloNominaFile());
  const Sezioni file = configurazione(percorso());
  EXPECT_EQ(ram("ram.cqn"), file);
  EXPECT_EQ(flash("flash.cqn"), file);
}

}  // namespace

namespace {

// The image edited and saved without the ECU (the offline save), opened
// again once connected: it goes through the same read-back and is saved.
TEST_F(CaricamentoVerificatoTest, AnImageSavedOfflineIsReadBackAndSaved) {
  ModBlck::MappaIniezione[2][3] = 11;
  ModBlck::ByteConfigurazione[4] = 66;
  ASSERT_TRUE(ModMain::SalvaMemoriaSuFile(percorso()));
  const bool verificata = apriEVerificata();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(testi().empty()) << testi()[0];
  EXPECT_TRUE(verificata);
  const Sezioni ora = ram("ram.cqn");
  EXPECT_EQ(flash("flash.cqn"), ora);
  EXPECT_EQ(dato("map 2,3"), "11");
  EXPECT_EQ(dato("cb 4"), "66");
}

}  // namespace

namespace {

// A restart can come at any request of the load, not only at its writes:
// on a read of the read-back after every write was taken, on the save to
// flash. The ECU is then back on what it held before and the files page
// says so; a save whose answer alone was lost did save, and the read after
// it tells the load is done.
TEST_F(CaricamentoVerificatoTest, ARestartAtAReadOrAtTheSaveIsNoticedAndTheEcuRunsOnWhatItHeld) {
  using Stato = ModBlck::StatoEcuDopoScrittura;
  struct Caso {
    const char* nome;
    const char* guasto;
    bool fatto;
  };
  // Each vector half is read before the writes and in the read-back: the
  // fourth injection-time read is the read-back's second.
  const Caso casi[] = {
      {"a restart at the read-back's second injection-time read", "reset=600 cmd=0x4E after=3", false},
      {"a restart at the save to flash", "reset=600 cmd=0x15", false},
      // Last: it leaves the file in the flash.
      {"the save's answer lost", "lost-answer cmd=0x15", true},
  };
  const Sezioni prima = ram("prima.cqn");
  const Sezioni file = configurazione(percorso());
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    dato(std::string("fault ") + c.guasto);
    apri();
    if (HasFatalFailure()) return;
    dato("fault clear");
    if (c.fatto) {
      EXPECT_TRUE(testi().empty()) << testi()[0];
      EXPECT_TRUE(titoloNominaFile());
      EXPECT_EQ(ram("ram.cqn"), file);
      EXPECT_EQ(flash("flash.cqn"), file);
      continue;
    }
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_EQ(testi()[0].rfind(voce(12) + "\r\n" + voce(4) + "\r\n" + voce(13), 0), 0u) << testi()[0];
    EXPECT_EQ(ModMain::UltimaVerifica.stato, Stato::Precedente);
    EXPECT_FALSE(titoloNominaFile());
    EXPECT_EQ(ram("dopo-ram.cqn"), prima);
    EXPECT_EQ(flash("dopo-flash.cqn"), prima);
    connetti();
  }
}

}  // namespace
