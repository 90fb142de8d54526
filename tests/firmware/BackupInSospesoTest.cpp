// End to end through the real main window, the real Linkhop and ecusim on a
// pseudo-terminal, clicked as a user clicks: the backup an interrupted
// update keeps for an ECU never undoes the work done on that ECU later, it
// stays kept from the request into programming mode on, it is checked whole
// (and written where it can be) before that request, a blank production
// record never gets a backup without the user's yes, the firmware flashed is
// the file as read when OK is pressed, and the outcome stays on the page.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "PagineSupporto.h"
#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/FRM_KVRLoadSave.h"
#include "firmware/FrmFirmware.h"
#include "firmware/ModFirmware.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "integration/BridgeRig.h"
#include "platform/TextFile.h"
#include "shell/BarraPulsanti.h"
#include "support/ControlloEcusim.h"

namespace {

namespace fs = std::filesystem;

class BackupInSospesoTest : public fwtest::RigAggiornamentoSeriale {
 protected:
  // The production record never written: all 0x00, no serial.
  void recordProduzioneVuoto() {
    for (int k = 0; k < 6; ++k) dato("set 5:" + std::to_string(k) + "=0");
  }
};

// ---- A pending backup never undoes later work ----

TEST_F(BackupInSospesoTest, ABackupKeptForACutRestoreNeverUndoesTheWorkDoneAfterIt) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  const auto primo = configurazione();
  dato("fault drop-after=1 cmd=0x13 mode=silent");
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseC);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  // The advice names a copy that the files page lists and opens.
  const QString m = firmware()->Messaggio();
  ASSERT_TRUE(m.startsWith("\n" + t(19) + "\n")) << m.toStdString();
  fotografa(firmware(), "firmware-restore-cut");
  const fs::path copia = copiaNominata();
  EXPECT_EQ(copia.parent_path().string() + "/", ModMain::CartellaDati);
  ASSERT_TRUE(fs::exists(copia));
  const std::string vecchio = platform::readFileBytes(sospeso()).value_or("");
  ASSERT_FALSE(vecchio.empty());
  annullaERicollega();
  if (HasFatalFailure()) return;
  ASSERT_FALSE(differenze(configurazione(), primo).empty());

  apriDallaPaginaFile(copia.filename().string());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(finche([] { return ModMain::OperazioneRichiesta == 0; }));
  EXPECT_EQ(dato("map 4,5"), "201");
  EXPECT_EQ(dato("cb 3"), "77");
  // The copy is now in the ECU, written and read back whole: the pending
  // backup is older than what the ECU holds, and is kept only as its copy in
  // the user's data folder (with the OBD flag the vehicle had).
  EXPECT_FALSE(fs::exists(sospeso()));
  auto senzaTesta = [](const std::string& bytes) {
    auto s = ModMain::LeggiSezioni(ModBlck::RigheDaByte(bytes));
    for (const char* k : {"[INFO]", "[NOTE]", "[BLK_2]", "[OBD]", "[SAVED]"}) s.erase(k);
    return s;
  };
  auto conservato = [&] {
    bool c = false;
    for (const std::string& k : firmware::CopieDellEcu(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza)))
      c |= senzaTesta(platform::readFileBytes(k).value_or("")) == senzaTesta(vecchio);
    return c;
  };
  EXPECT_TRUE(conservato());

  // Later work on the same car, then an update with no fault: nothing old
  // is written back over it, and nothing is asked.
  dato("map 6,7=150");
  dato("cb 4=12");
  const auto dopo = configurazione();
  sezione(5);
  scatole.clear();
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(testi(), std::vector<std::string>{});
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21));
  EXPECT_EQ(differenze(configurazione(), dopo), std::vector<std::string>{});
  ricollega();
  if (HasFatalFailure()) return;

  // A backup still pending when the user changed the car by hand (no whole
  // configuration written since): the page says when it was saved and asks;
  // keeping what the ECU holds keeps the later work, and the old backup
  // stays as a dated copy.
  ASSERT_TRUE(platform::writeFileBytes(sospeso(), vecchio));
  dato("map 6,7=160");
  dato("cb 4=13");
  const auto ancora = configurazione();
  sezione(5);
  scatole.clear();
  risposta = msgbox::Yes;
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  ASSERT_EQ(testi().size(), 1u);
  EXPECT_EQ(testi()[0].rfind(t8(62) + " ", 0), 0u) << testi()[0];
  EXPECT_NE(testi()[0].find(t8(65)), std::string::npos);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21));
  EXPECT_EQ(differenze(configurazione(), ancora), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(sospeso()));
  EXPECT_TRUE(conservato());
}

TEST_F(BackupInSospesoTest, AWholeConfigurationWrittenAndReadBackRetiresTheConnectedEcusBackup) {
  // The write layer's hook, as the files page's verified load calls it.
  firmware::InstallaRitiroInSospeso();
  ASSERT_TRUE(ModMain::ConfigurazioneVerificata);
  connetti();
  if (HasFatalFailure()) return;
  const std::string mio = sospeso();
  const std::string altro = firmware::FileInSospeso("0A0B0C0D0E0F101112131415");
  ASSERT_TRUE(firmware::ScriviInSospeso(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza), true, "mine"));
  ASSERT_TRUE(platform::writeFileBytes(altro, "another car's"));
  ModMain::ConfigurazioneVerificata();
  EXPECT_FALSE(fs::exists(mio));
  const auto copie = firmware::CopieDellEcu(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza));
  ASSERT_EQ(copie.size(), 1u);
  EXPECT_EQ(platform::readFileBytes(copie[0]).value_or(""), "mine");
  EXPECT_TRUE(fs::exists(altro));
  // An ECU without a serial cannot be told from another: its backup stays.
  recordProduzioneVuoto();
  leggi({5});
  ASSERT_EQ(firmware::SerialeProduzione(ModBlck::BlocchiEcu[5].RispostaGrezza), "");
  ASSERT_TRUE(platform::writeFileBytes(firmware::FileInSospeso(""), "blank"));
  ModMain::ConfigurazioneVerificata();
  EXPECT_TRUE(fs::exists(firmware::FileInSospeso("")));
  ModMain::ConfigurazioneVerificata = nullptr;
}

// ---- The update counts as started from the request into programming ----

struct Taglio {
  const char* nome;
  int dopoMs;  // the cable pulled this long after the lost answer; -1 at once
};

class RichiestaProgrammazioneTest : public BackupInSospesoTest, public ::testing::WithParamInterface<Taglio> {
 protected:
  bool staccato = false;
};

TEST_P(RichiestaProgrammazioneTest, ACutAfterTheRequestKeepsTheBackupAndNeverSaysTheEcuIsUnchanged) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  const auto prima = configurazione();
  // The ECU carries the request out and its answer is lost; then the cable
  // goes.
  int pause = 0;
  if (GetParam().dopoMs < 0) {
    dato("fault lost-answer cmd=0x06");
    dato("fault drop-after=1 cmd=0x06 mode=silent");
  } else {
    dato("fault lost-answer cmd=0x06 always");
    // The request goes out right after the sixth pause of the bar's growth
    // under "Preparing the ECU for programming...".
    ModBlck::PausaProcedura = [&, this](double us) {
      if (firmware()->get<gui::Label>("LblBackBar")->Caption() == t(9) && ++pause == 6)
        QTimer::singleShot(GetParam().dopoMs, [this] { staccato = comandi.request("unplug").rfind("OK", 0) == 0; });
      ModLingue::AttendiMicrosecondi(us);
    };
  }
  // One cut in Italian: the page's texts follow the language.
  const bool italiano = GetParam().dopoMs == 300;
  if (italiano) lingua(1);
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseA);
  ModBlck::PausaProcedura = nullptr;
  if (GetParam().dopoMs >= 0) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return staccato; }, 10000));
  }
  EXPECT_EQ(dato("status").rfind("PROG", 0), 0u);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(59) + "\n" + t(60));
  EXPECT_FALSE(firmware()->Messaggio().contains(t(16)));
  if (GetParam().dopoMs != 2000) fotografa(firmware(), italiano ? "firmware-programming-cut-it" : "firmware-programming-cut");
  if (italiano) lingua(0);
  EXPECT_TRUE(fs::exists(sospeso()));
  EXPECT_EQ(richieste(0x07), 0);
  // The program is not ended without asking while the ECU waits there.
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annullaERicollega();
  if (HasFatalFailure()) return;

  // The ECU waits in programming mode, as a boot loader; the retry writes
  // the vehicle's backup back, not the default template.
  ASSERT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
  EXPECT_EQ(differenze(configurazione(), prima), std::vector<std::string>{});
  EXPECT_EQ(dato("image-check"), "0 differences");
}

INSTANTIATE_TEST_SUITE_P(Firmware, RichiestaProgrammazioneTest,
                         ::testing::Values(Taglio{"AtOnce", -1}, Taglio{"After300ms", 300}, Taglio{"After2s", 2000}),
                         [](const ::testing::TestParamInfo<Taglio>& i) { return std::string(i.param.nome); });

// ---- The backup passes the whole-file check before the request ----

// Sets or clears a file's immutable flag (no rename, no removal, even for
// root); false where the file system has none.
bool immutabile(const std::string& file, bool on) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) return false;
  int flag = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0;
  if (ok) {
    flag = on ? (flag | FS_IMMUTABLE_FL) : (flag & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flag) == 0;
  }
  ::close(fd);
  return ok;
}

TEST_F(BackupInSospesoTest, ABackupThatIsNotWholeOrCannotBeWrittenStopsBeforeTheRequestIntoProgramming) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  const auto prima = configurazione();
  const std::string cartellaBin = fs::path(ModMain::FileBackupConfigurazione).parent_path().string();
  const std::string backup = ModMain::FileBackupConfigurazione;
  // A sound backup of this ECU, cut short: its pending file as the update
  // writes it, with the configuration's second half gone.
  ASSERT_TRUE(ModMain::SalvaEcuSuFile(backup));
  const std::string intero = platform::readFileBytes(backup).value_or("");
  ASSERT_GT(intero.size(), 1000u);
  fs::remove(backup);
  struct Caso {
    const char* nome;
    std::function<void()> prepara, ripristina;
    std::function<QString()> messaggio;  // in the language of the run
    bool italiano = false;
    const char* foto = nullptr;          // the picture of the page, if any
  };
  const std::string rotto = (cartella_.p / "a file").string();
  const Caso casi[] = {
      {"pending backup cut short",
       [&] {
         ASSERT_TRUE(platform::writeFileBytes(sospeso(), "[OBD]\r\n1\r\n" + intero.substr(0, intero.size() / 2)));
       },
       [&] { fs::remove(sospeso()); },
       [&] { return "\n" + t(53) + "\n" + QString::fromStdString(sospeso()) + "\n" + t(54); }},
      {"disk full",
       [] {
         std::signal(SIGXFSZ, SIG_IGN);
         const rlimit r{4096, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &r);
       },
       [] {
         const rlimit r{RLIM_INFINITY, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &r);
       },
       [&] { return "\n" + t(55) + "\n" + QString::fromStdString(cartellaBin) + "\n" + t(56); }, false,
       "firmware-backup-not-written"},
      {"folder that cannot be written",
       [&] {
         ASSERT_TRUE(platform::writeFileBytes(rotto, "x"));
         ModMain::FileBackupConfigurazione = rotto + "/qn.tmp";
       },
       [&] { ModMain::FileBackupConfigurazione = backup; },
       [&] { return "\n" + t(55) + "\n" + QString::fromStdString(rotto) + "\n" + t(56); }, true,
       "firmware-backup-not-written-it"},
      // A kept backup that the user chose to retire cannot be moved (a
      // protected file, or a full disk). Switched off for the backup, the
      // OBD flag is given back, read so.
      {"kept backup that cannot be moved to its dated copy",
       [&] {
         ASSERT_TRUE(platform::writeFileBytes(
             sospeso(), "[OBD]\r\n1\r\n" + platform::readFileBytes(ModMain::FileDefaultGpl).value_or("")));
         if (!immutabile(sospeso(), true)) GTEST_SKIP() << "no immutable files on this file system";
         risposta = msgbox::Yes;
       },
       [&] {
         risposta = -1;
         immutabile(sospeso(), false);
         fs::remove(sospeso());
       },
       [&] { return "\n" + t(85) + "\n" + QString::fromStdString(sospeso()) + "\n" + t(86) + "\n" + t(78); }, false,
       "firmware-backup-not-moved"},
  };
  // The last one again in Italian, for its picture.
  std::vector<Caso> tutti(std::begin(casi), std::end(casi));
  tutti.push_back(tutti.back());
  tutti.back().italiano = true;
  tutti.back().foto = "firmware-backup-not-moved-it";
  for (const Caso& c : tutti) {
    SCOPED_TRACE(c.nome);
    c.prepara();
    if (HasFatalFailure() || IsSkipped()) {
      c.ripristina();
      return;
    }
    if (c.italiano) lingua(1);
    const firmware::Esito e = aggiorna();
    const QString atteso = c.messaggio();
    c.ripristina();
    EXPECT_EQ(e, firmware::Esito::ClasseA);
    EXPECT_EQ(firmware()->Messaggio(), atteso);
    if (c.foto) fotografa(firmware(), c.foto);
    if (c.italiano) lingua(0);
    EXPECT_EQ(richieste(0x06), 0);
    EXPECT_EQ(dato("status").rfind("RUN", 0), 0u);
    EXPECT_EQ(differenze(configurazione(), prima), std::vector<std::string>{});
    annullaERicollega();
    if (HasFatalFailure()) return;
  }
}

// ---- A blank production record ----

TEST_F(BackupInSospesoTest, ABackupWithoutASerialIsWrittenBackOnlyWithTheUsersYes) {
  recordProduzioneVuoto();
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  const auto prima = configurazione();
  dato("fault drop-after=0 cmd=0x07 mode=silent");
  ASSERT_NE(aggiorna(), firmware::Esito::Riuscito);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  ASSERT_TRUE(fs::exists(firmware::FileInSospeso("")));
  annullaERicollega();
  if (HasFatalFailure()) return;
  ASSERT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);

  // A boot loader and a backup that cannot be told to be its own: asked,
  // saying why; No gives the default and keeps the backup.
  for (int risposto : {msgbox::No, msgbox::Yes}) {
    SCOPED_TRACE(risposto);
    if (risposto == msgbox::Yes) {
      // The same ECU waiting in its boot loader again.
      dato("boot");
      ricollega();
      if (HasFatalFailure()) return;
      ASSERT_EQ(ModBlck::BlocchiEcu[0].RispostaGrezza, ModMain::IdentitaBoot);
    }
    scatole.clear();
    risposta = risposto;
    ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
    ASSERT_EQ(testi().size(), 1u);
    EXPECT_NE(testi()[0].find(t8(64)), std::string::npos) << testi()[0];
    EXPECT_NE(testi()[0].find(t8(69)), std::string::npos) << testi()[0];
    if (risposto == msgbox::No) {
      EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(48));
      EXPECT_NE(dato("map 4,5"), "201");
      EXPECT_TRUE(fs::exists(firmware::FileInSospeso("")));
    } else {
      EXPECT_EQ(firmware()->Messaggio(), "\n" + t(21) + "\n" + t(47));
      EXPECT_EQ(differenze(configurazione(), prima), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(firmware::FileInSospeso("")));
    }
  }
}

// ---- The image flashed is the image checked ----

TEST_F(BackupInSospesoTest, AFirmwareFileReplacedAfterThePageCheckedItIsReadAgainAtOk) {
  const auto giusto = platform::readFileBytes(stage + "/bin/KvrQuillon_MKC.frh");
  ASSERT_TRUE(giusto);
  const std::vector<std::string> righe = ModBlck::RigheTesto(*giusto);
  const std::string file = (cartella_.p / "KvrQuillon_MKC.frh").string();
  ModMain::FileFirmwareMkc = file;
  ASSERT_TRUE(platform::writeFileBytes(file, *giusto));
  connetti();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(firmware()->control("CmdUpdate")->Enabled());

  // Cut short while the page waits: refused when OK is pressed, nothing sent.
  std::string corto;
  for (size_t i = 0; i + 3 < righe.size(); ++i) corto += righe[i] + "\r\n";
  ASSERT_TRUE(platform::writeFileBytes(file, corto));
  ASSERT_EQ(aggiorna(), firmware::Esito::ClasseA);
  const QString m = firmware()->Messaggio();
  EXPECT_TRUE(m.startsWith("---\n" + t(34) + " KvrQuillon_MKC.frh\n" + t(39))) << m.toStdString();
  EXPECT_TRUE(m.endsWith(t(45) + " 05.70 - 03/03/2015.")) << m.toStdString();
  EXPECT_EQ(richieste(0x06), 0);
  EXPECT_EQ(richieste(0x07), 0);

  // Replaced by another sound image, with a record outside every zone
  // besides: the next connection offers it, and what is flashed is exactly
  // it (the record outside is never flashed, so ecusim, which expects the
  // shipped image, finds only the byte changed).
  std::string altro;
  bool cambiato = false;
  for (const std::string& r : righe) {
    std::string riga = r;
    int32_t a = 0;
    std::string dati;
    if (!cambiato && ModMain::LeggiRecordS2(r, a, dati) && dati.size() > 4 && a != 0xFFE000 &&
        ModMain::IndirizzoInZona(a, ModMain::ZoneFlash)) {
      dati[2] = static_cast<char>(~dati[2]);
      riga = fwtest::RecordS2(a, dati);
      cambiato = true;
    }
    if (r.rfind("S8", 0) == 0 || r.rfind("S9", 0) == 0) altro += fwtest::RecordS2(0x000100, "\x11\x22") + "\r\n";
    altro += riga + "\r\n";
  }
  ASSERT_TRUE(cambiato);
  ASSERT_TRUE(platform::writeFileBytes(file, altro));
  annullaERicollega();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(firmware()->control("CmdUpdate")->Enabled()) << firmware()->Messaggio().toStdString();
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_EQ(dato("image-check"), "1 differences");
}

// ---- The outcome stays on the page ----

TEST_F(BackupInSospesoTest, TheRecoverysOutcomeStaysOnThePageUntilTheUserMovesOn) {
  veicolo();
  connetti();
  if (HasFatalFailure()) return;
  dato("fault drop-after=0 cmd=0x07 mode=silent");
  ASSERT_NE(aggiorna(), firmware::Esito::Riuscito);
  // The flash was touched and no firmware answered since.
  EXPECT_TRUE(ModMain::EcuSenzaFirmware);
  ASSERT_NO_FATAL_FAILURE(riattacca());
  annullaERicollega();
  if (HasFatalFailure()) return;
  ASSERT_EQ(aggiorna(), firmware::Esito::Riuscito) << firmware()->Messaggio().toStdString();
  EXPECT_FALSE(ModMain::EcuSenzaFirmware);
  const QString esito = "\n" + t(21) + "\n" + t(47);
  EXPECT_EQ(firmware()->Messaggio(), esito);
  // The reconnection the success asks for shows the page again.
  ricollega();
  if (HasFatalFailure()) return;
  EXPECT_EQ(ModMain::StatoConnessione, 2);
  EXPECT_EQ(ModMain::SchedaCorrente, 13);
  EXPECT_EQ(firmware()->Messaggio(), esito);
  fotografa(firmware(), "firmware-recovered");
  // Home, then the firmware page again: the advice for what the ECU runs.
  clic(mdi->Form("FRM_KVRConnected")->get<gui::KqButton>("BUT_HOME"));
  ASSERT_EQ(ModMain::SchedaCorrente, 16);
  mdi->SelezioneScheda(13);
  EXPECT_EQ(firmware()->Messaggio(), "\n" + t(23));
}

}  // namespace
