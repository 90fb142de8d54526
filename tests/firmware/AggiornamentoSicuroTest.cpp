// End to end through the real main window, the real Linkhop and ecusim on a
// pseudo-terminal, clicked as a user clicks: an update cut off during the
// erase leaves the vehicle's configuration pending for that ECU, so the next
// update of the same ECU (even in its boot loader) writes it back and
// another car's ECU never gets it; while the ECU is written the page cannot
// be left and always shows what happened; and a firmware file that is not
// whole, or not this product's, is refused before anything reaches the ECU.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <random>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "integration/BridgeRig.h"
#include "platform/TextFile.h"
#include "support/ControlloEcusim.h"

namespace {

namespace fs = std::filesystem;

class AggiornamentoSicuroTest : public fwtest::RigAggiornamentoSeriale {
 protected:
  // The first update, cut off where `guasto` says; then the cable is back
  // and Cancel is pressed.
  void primoAggiornamentoInterrotto(const std::string& guasto) {
    dato("fault " + guasto);
    ASSERT_NE(aggiorna(), firmware::Esito::Riuscito);
    ASSERT_NO_FATAL_FAILURE(riattacca());
    annulla();
  }
  // Cancel, and the tick that leaves the update state.
  void annulla() {
    clic("CmdCancel");
    mdi->Timer1_Timer();
  }
  std::string inSospeso(const std::string& serialeHex) const { return firmware::FileInSospeso(serialeHex); }
};

TEST_F(AggiornamentoSicuroTest, AnUpdateCutDuringTheEraseIsFinishedWithTheVehiclesConfigurationAndOnlyOnThatEcu) {
  // The vehicle's own settings: a map cell, a configuration byte, the OBD
  // adaptation on (2:2 bit 0x04) and a learnt adaptive cell.
  dato("map 4,5=201");
  dato("cb 3=77");
  dato("set 2:2=5");
  dato("cell TRisultExt 17=40");
  const std::string modello = dato("map 6,7");
  ASSERT_NE(modello, "202");
  dato("map 6,7=202");
  connetti();
  if (HasFatalFailure()) return;
  primoAggiornamentoInterrotto("drop-after=0 cmd=0x07 mode=silent");
  if (HasFatalFailure()) return;
  const std::string sospeso = inSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
  ASSERT_TRUE(fs::exists(sospeso));
  const auto salvato = platform::readFileBytes(sospeso);

  // Another car's ECU, waiting in its boot loader, gets the default
  // configuration, and the page says so; the first car's backup stays.
  dato("set 5:0=2222");
  connetti();
  if (HasFatalFailure()) return;
  ASSERT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(49));
  fotografa(firmware(), "firmware-boot-advice");
  lingua(1);
  mdi->SelezioneScheda(13);
  fotografa(firmware(), "firmware-boot-advice-it");
  lingua(0);
  mdi->SelezioneScheda(13);
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(48));
  fotografa(firmware(), "firmware-default-written");
  EXPECT_EQ(dato("map 6,7"), modello);
  EXPECT_EQ(platform::readFileBytes(sospeso), salvato);
  EXPECT_FALSE(fs::exists(inSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza))));

  // The first car's ECU again, in its boot loader: its own configuration
  // comes back, OBD flag included, and no text speaks of pressing OK while
  // it is written back.
  mdi->Timer1_Timer();
  dato("set 5:0=1111");
  dato("boot");
  connetti();
  if (HasFatalFailure()) return;
  // In Italian this time: the page's texts follow the language.
  lingua(1);
  QStringList durante;
  ModBlck::PausaProcedura = [&](double us) {
    if (avanzamento() == t(13)) durante << firmware()->Messaggio();
    ModLingue::AttendiMicrosecondi(us);
  };
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  ModBlck::PausaProcedura = nullptr;
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
  fotografa(firmware(), "firmware-restored-it");
  ASSERT_FALSE(durante.isEmpty());
  for (const QString& m : durante) {
    EXPECT_FALSE(m.contains(t(28))) << m.toStdString();
    EXPECT_EQ(m, "\n" + t(51));
  }
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("map 6,7"), "202");
  EXPECT_EQ(dato("cb 3"), "77");
  EXPECT_EQ(dato("get 2:2"), "5");
  EXPECT_EQ(dato("cell TRisultExt 17"), "40");
  EXPECT_EQ(dato("image-check"), "0 differences");
  EXPECT_FALSE(fs::exists(sospeso));
}

TEST_F(AggiornamentoSicuroTest, AnUpdateWhoseRestoreWasCutWritesTheSameBackupBackNextTime) {
  dato("map 4,5=201");
  dato("cb 3=77");
  connetti();
  if (HasFatalFailure()) return;
  // In Italian: the advice after the cut names the copy in the user's folder.
  lingua(1);
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  EXPECT_TRUE(firmware()->Messaggio().startsWith("\n" + t(19) + "\n")) << firmware()->Messaggio().toStdString();
  EXPECT_TRUE(firmware()->Messaggio().contains("\n" + t(84) + "\n")) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(fs::path(copiaNominata()).parent_path().string() + "/", ModMain::CartellaDati);
  fotografa(firmware(), "firmware-restore-cut-it");
  lingua(0);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annulla();
  const auto backup = platform::readFileBytes(ModMain::FileBackupConfigurazione);
  ASSERT_TRUE(backup);
  // The new firmware runs on a mix of the configuration it came with and
  // what the restore wrote before the cut; the user goes to the firmware
  // page and updates once more instead of loading the backup. Nothing was
  // changed on the ECU since, so nothing is asked: the backup goes back.
  ModMain::RichiestaConnessione = 1;
  for (int i = 0; i < 6 && (i == 0 || ModMain::StatoConnessione != 2); ++i) mdi->Timer1_Timer();
  ASSERT_EQ(ModMain::StatoConnessione, 2);
  ASSERT_NE(dato("map 4,5"), "201");
  mdi->SelezioneScheda(13);
  scatole.clear();
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(testi(), std::vector<std::string>{});
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
  fotografa(firmware(), "firmware-restored");
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("cb 3"), "77");
  // The backup the page points at is still the vehicle's.
  EXPECT_EQ(platform::readFileBytes(ModMain::FileBackupConfigurazione), backup);
}

TEST_F(AggiornamentoSicuroTest, APendingBackupThatCannotBeReadStopsTheUpdateBeforeAnythingIsSent) {
  // The only copy of a car's configuration may be in that file: the update
  // neither saves a new backup over it nor writes the default, and says why.
  dato("map 4,5=201");
  connetti();
  if (HasFatalFailure()) return;
  const std::string sospeso = inSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
  const std::string guasto = "\x01\x02 damaged";
  ASSERT_TRUE(platform::writeFileBytes(sospeso, guasto));
  EXPECT_EQ(aggiorna(), firmware::Esito::ClasseA);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(53) + "\n" + QString::fromStdString(sospeso) + "\n" + t(54));
  EXPECT_TRUE(firmware()->control("CmdCancel")->Enabled());
  EXPECT_EQ(dato("status").rfind("RUN", 0), 0u);
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(platform::readFileBytes(sospeso).value_or(""), guasto);
  annulla();
}

TEST_F(AggiornamentoSicuroTest, WhileTheEcuIsWrittenThePageStaysAndTellsWhatTheEcuHolds) {
  // Cut at the erase and at the end of the programming, or a chunk refused
  // on a live link: either way the ECU is no longer as it was, and the
  // page says so where the user is, by what the ECU answers afterwards.
  struct Caso {
    const char* guasto;
    std::vector<int> testa;  // the entries of the message
    const char* foto = nullptr;
    bool italiano = false;
  };
  const Caso casi[] = {
      {"drop-after=0 cmd=0x07 mode=silent", {82, 83, 84}},
      {"drop-after=0 cmd=0x0A mode=silent", {82, 83, 84}},
      // The link taken down by the refusal is opened again: the ECU answers
      // as its boot loader, and only then has it no working firmware.
      {"status=0xFE cmd=0x08 after=1 always", {17, 18, 84}, "firmware-no-working-firmware"},
      {"status=0xFE cmd=0x08 after=1 always", {17, 18, 84}, "firmware-no-working-firmware-it", true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.guasto);
    connetti();
    if (HasFatalFailure()) return;
    if (c.italiano) lingua(1);
    dato(std::string("fault ") + c.guasto);
    auto* home = mdi->Form("FRM_KVRConnected")->get<gui::KqButton>("BUT_HOME");
    ASSERT_NE(home, nullptr);
    bool provato = false;
    ModBlck::PausaProcedura = [&](double us) {
      if (!provato && avanzamento() == t(10)) {
        provato = true;
        // Home, Esc and the window's close box while "Erasing...".
        QTest::mouseClick(home, Qt::LeftButton);
        QTest::keyClick(firmware(), Qt::Key_Escape);
        mdi->close();
        EXPECT_EQ(ModMain::SchedaCorrente, 13);
      }
      ModLingue::AttendiMicrosecondi(us);
    };
    EXPECT_NE(aggiorna(), firmware::Esito::Riuscito);
    ModBlck::PausaProcedura = nullptr;
    EXPECT_TRUE(provato);
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_EQ(ModMain::SchedaCorrente, 13);
    EXPECT_TRUE(firmware()->isVisible());
    QString testa;
    for (int n : c.testa) testa += "\n" + t(n);
    EXPECT_EQ(firmware()->Messaggio(), testa);
    EXPECT_FALSE(firmware()->Messaggio().contains(t(16)));
    EXPECT_TRUE(ModMain::EcuSenzaFirmware);
    EXPECT_TRUE(firmware()->control("CmdCancel")->Enabled());
    if (c.foto) fotografa(firmware(), c.foto);
    if (c.italiano) lingua(0);
    ASSERT_NO_FATAL_FAILURE(riattacca());
    annulla();
  }
}

TEST_F(AggiornamentoSicuroTest, AFirmwareFileThatIsNotWholeOrNotThisProductsIsRefusedBeforeAnythingIsSent) {
  const auto giusto = platform::readFileBytes(stage + "/bin/KvrQuillon_MKC.frh");
  ASSERT_TRUE(giusto);
  const std::vector<std::string> righe = ModBlck::RigheTesto(*giusto);
  auto unite = [](const std::vector<std::string>& r, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && i < r.size(); ++i) s += r[i] + "\r\n";
    return s;
  };
  std::mt19937 caso(39);
  std::string casuale(4096, '\0');
  for (char& c : casuale) c = static_cast<char>(caso() & 0xFF);
  std::string utf16 = "\xFF\xFE";
  for (char c : *giusto) utf16 += std::string{c, '\0'};
  struct Caso {
    const char* nome;
    std::string contenuto;
    int motivo;  // the reason's entry
  };
  const Caso casi[] = {
      {"without its last two records", unite(righe, righe.size() - 3), 39},
      {"the other product's", platform::readFileBytes(stage + "/bin/KvrVantry_MKC.frh").value_or(""), 43},
      {"the earlier generation's", platform::readFileBytes(stage + "/bin/KvrQuillon_Mkb.frh").value_or(""), 43},
      {"its first 40 lines", unite(righe, 40), 39},
      {"empty", "", 40},
      {"random bytes", casuale, 36},
      {"UTF-16", utf16, 36},
  };
  const std::string file = (cartella_.p / "KvrQuillon_MKC.frh").string();
  ModMain::FileFirmwareMkc = file;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(platform::writeFileBytes(file, c.contenuto));
    connetti();
    if (HasFatalFailure()) return;
    const QString m = firmware()->Messaggio();
    EXPECT_TRUE(m.startsWith("---\n" + t(34) + " KvrQuillon_MKC.frh\n" + t(c.motivo))) << m.toStdString();
    EXPECT_TRUE(m.endsWith(t(45) + " 05.70 - 03/03/2015.")) << m.toStdString();
    EXPECT_FALSE(firmware()->control("CmdUpdate")->Enabled());
    // A click on the disabled button asks for nothing.
    clic("CmdUpdate");
    mdi->Timer1_Timer();
    EXPECT_NE(ModMain::StatoConnessione, 6);
    EXPECT_EQ(dato("status").rfind("RUN", 0), 0u);
    if (&c == &casi[1]) {
      fotografa(firmware(), "firmware-refused");
      lingua(1);
      mdi->SelezioneScheda(13);
      EXPECT_TRUE(firmware()->Messaggio().startsWith("---\n" + t(34))) << firmware()->Messaggio().toStdString();
      fotografa(firmware(), "firmware-refused-it");
      lingua(0);
    }
  }
  // Nothing reached the ECU's programming: as its request log has it.
  EXPECT_EQ(richieste(0x06), 0);
  EXPECT_EQ(richieste(0x07), 0);
  EXPECT_EQ(richieste(0x08), 0);

  // The shipped image with LF line ends is the same image: offered.
  std::string lf;
  for (const std::string& r : righe) lf += r + "\n";
  ASSERT_TRUE(platform::writeFileBytes(file, lf));
  connetti();
  if (HasFatalFailure()) return;
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(26));
  EXPECT_TRUE(firmware()->control("CmdUpdate")->Enabled());
  EXPECT_EQ(ModMain::FirmwareAtteso.substr(0, 6), std::string("\x05\x71\x03\x03\x20\x15", 6));
}

}  // namespace
