// The copies of the vehicle's configuration a firmware update keeps: named
// by the ECU's serial and the time of the save, in the user's data folder,
// one clock reading for a pending backup and its copy, the OBD flag the
// vehicle had, and each ECU's newest copies kept without ever losing its
// last one.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <map>

#include "PagineSupporto.h"
#include "core/ClsLingue.h"
#include "core/FileCodificati.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "firmware/CopieConfigurazione.h"
#include "platform/Folder.h"
#include "platform/TextFile.h"
#include "support/FinestraPagine.h"

namespace {

namespace fs = std::filesystem;

class CopieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.isValid());
    salvato = {ModMain::FileBackupConfigurazione, ModMain::CartellaDati, ModMain::EstensioneFileConfigurazione};
    fs::create_directories(percorso("bin"));
    fs::create_directories(percorso("Dati"));
    ModMain::FileBackupConfigurazione = percorso("bin/qn.tmp");
    ModMain::CartellaDati = percorso("Dati") + "/";
    ModMain::EstensioneFileConfigurazione = "cqn";
    ModBlck::CaricaDefinizioniBlocchi(fwtest::CartellaStage() + "/bin/SetObd.ini");
    dizionario = ModMain::Dizionario;
    kvrtest::CaricaTestiProdotto(d.path().toStdString());
  }
  void TearDown() override {
    ModMain::Dizionario = dizionario;
    ModMain::FileBackupConfigurazione = salvato[0];
    ModMain::CartellaDati = salvato[1];
    ModMain::EstensioneFileConfigurazione = salvato[2];
  }
  std::string percorso(const std::string& n) const { return d.path().toStdString() + "/" + n; }

  // Block `n` answered with these values, as the ECU sends it.
  static std::string risposta(size_t n, const std::map<size_t, int32_t>& valori) {
    BloccoEcu b = ModBlck::BlocchiEcu[n];
    for (int32_t& v : b.Valori) v = 0;
    for (const auto& [i, v] : valori) b.Valori[i] = v;
    return ModBlck::ComponiRispostaBlocco(b, ModBlck::ComandoLettura(b));
  }
  // The production record of the ECU with serial number `numero`.
  static std::string collaudo(int32_t numero) { return risposta(5, {{0, numero}, {1, 3}, {2, 12}, {3, 2024}}); }
  // A configuration file of that ECU saved by an update (OBD flag off),
  // `mappa` telling one from another.
  static std::string configurazione(int32_t numero, const std::string& mappa) {
    return "[INFO]\r\nsaved\r\n[NOTE]\r\nthe last save's note\r\n[COLL]\r\n" +
           ModGlobFunct::StringaInHex(collaudo(numero)) + "\r\n[BLK_2]\r\n" +
           ModGlobFunct::StringaInHex(risposta(2, {{2, 1}})) + "\r\n[MAP_0]\r\n" + mappa + "\r\n";
  }
  static std::map<std::string, std::string> sezioni(const std::string& bytes) {
    return ModMain::LeggiSezioni(ModBlck::RigheDaByte(bytes));
  }
  static int32_t obd(const std::string& bytes) {
    BloccoEcu b = ModBlck::BlocchiEcu[2];
    ModBlck::DecodificaBlocco(ModBlck::RispostaDaHex(sezioni(bytes)["[BLK_2]"]), b);
    return b.Valori[2];
  }
  std::vector<std::string> dati() const { return platform::listFiles(ModMain::CartellaDati); }

  QTemporaryDir d;
  std::vector<std::string> salvato;
  ClsLingue dizionario;
};

TEST_F(CopieTest, ACopysNameCarriesTheSerialAndTheTimeAndNoOtherNameIsACopys) {
  EXPECT_EQ(firmware::NomeCopia("1111", "20240506-060512"), "ECU 1111 2024-05-06 06.05.12.cqn");
  EXPECT_EQ(firmware::NomeCopia("", "20240506-060512"), "ECU 2024-05-06 06.05.12.cqn");
  EXPECT_EQ(firmware::IstanteInTesto("20240506-060512"), "06/05/2024 06:05");
  EXPECT_EQ(firmware::IstanteInTesto("2024-05-06"), "");
  struct Caso {
    const char* nome;
    bool copia;
    const char* numero;
    const char* istante;
  };
  const Caso casi[] = {
      {"ECU 1111 2024-05-06 06.05.12.cqn", true, "1111", "20240506-060512"},
      {"ECU 2024-05-06 06.05.12.cqn", true, "", "20240506-060512"},
      {"ECU 1111 2024-05-06 06.05.12 (2).CQN", true, "1111", "20240506-060512"},
      // The vehicle files, the copy of before and names close to a copy's.
      {"FIAT_PUNTO__.cqn", false, "", ""},
      {"UPDATE BACKUP_20240506 0605__.cqn", false, "", ""},
      {"ECU 1111 2024-05-06.cqn", false, "", ""},
      {"ECU 1111 2024-05-06 06.05.12.txt", false, "", ""},
      {"ECU 11a1 2024-05-06 06.05.12.cqn", false, "", ""},
      {"ECU 1111 2024-05-06 06.05.1x.cqn", false, "", ""},
      {"ECU_1111_2024-05-06 06.05.12.cqn", false, "", ""},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    std::string numero = "-", istante = "-";
    EXPECT_EQ(firmware::NomeDiCopia(c.nome, &numero, &istante), c.copia);
    if (!c.copia) continue;
    EXPECT_EQ(numero, c.numero);
    EXPECT_EQ(istante, c.istante);
  }
  // What it is, in the current language.
  EXPECT_EQ(firmware::DescrizioneCopia("ECU 1111 2024-05-06 06.05.12.cqn"),
            fwtest::TestoDopo("[FrmSalvaAprifile]", 25) + " 1111, " + fwtest::TestoDopo("[FrmSalvaAprifile]", 26) +
                " 06/05/2024 06:05.");
  EXPECT_EQ(firmware::DescrizioneCopia("ECU 2024-05-06 06.05.12.cqn").rfind(fwtest::TestoDopo("[FrmSalvaAprifile]", 27), 0),
            0u);
  EXPECT_EQ(firmware::DescrizioneCopia("FIAT_PUNTO__.cqn"), "");
}

TEST_F(CopieTest, APendingBackupAndItsCopyShareOneClockReading) {
  const std::string config = configurazione(1111, "AA");
  const std::string seriale = firmware::SerialeProduzione(collaudo(1111));
  ASSERT_FALSE(seriale.empty());
  ASSERT_TRUE(firmware::ScriviInSospeso(seriale, true, config));
  // The pending file written a minute after the time it was saved with,
  // as a slow save writes it: the page says the time the copy is named by.
  const fs::path sospeso = firmware::FileInSospeso(seriale);
  fs::last_write_time(sospeso, fs::last_write_time(sospeso) + std::chrono::minutes(1));

  const auto copie = firmware::CopieDellEcu(seriale);
  ASSERT_EQ(copie.size(), 1u);
  const std::string nome = fs::path(copie[0]).filename().string();
  std::string numero, istante;
  ASSERT_TRUE(firmware::NomeDiCopia(nome, &numero, &istante)) << nome;
  EXPECT_EQ(numero, "1111");
  EXPECT_EQ(firmware::QuandoScritto(sospeso.string()), firmware::IstanteInTesto(istante));

  // The copy: the vehicle's OBD flag back on, what it is as its note, the
  // rest as saved.
  const std::string copia = platform::readFileBytes(copie[0]).value_or("");
  EXPECT_EQ(obd(config) & 0x04, 0);
  EXPECT_EQ(obd(copia) & 0x04, 0x04);
  EXPECT_EQ(sezioni(copia)["[NOTE]"], firmware::DescrizioneCopia(nome));
  EXPECT_EQ(sezioni(copia)["[MAP_0]"], "AA");
  EXPECT_EQ(sezioni(copia)["[COLL]"], sezioni(config)["[COLL]"]);

  // The backup read back as saved; the path of its copy is that copy's,
  // and no second one is made.
  bool acceso = false;
  std::string letto;
  ASSERT_TRUE(firmware::LeggiInSospeso(seriale, acceso, letto));
  EXPECT_TRUE(acceso);
  EXPECT_EQ(letto, config);
  EXPECT_EQ(firmware::CopiaBackupNeiDati(config), copie[0]);
  EXPECT_EQ(dati().size(), 1u);
  // A backup of before this time was kept has the time it was written.
  ASSERT_TRUE(platform::writeFileBytes(sospeso.string(), "[OBD]\r\n0\r\n" + config));
  EXPECT_EQ(firmware::QuandoScritto(sospeso.string()).size(), std::string("06/05/2024 06:05").size());
}

TEST_F(CopieTest, EachEcuKeepsItsNewestCopiesAndNeverItsLastOne) {
  // In the user's folder: the only copy of ECU 1111, years old; a copy of
  // an ECU without serial; a vehicle file; and the copy of ECU 2222's
  // pending backup, as old.
  auto metti = [&](const std::string& nome, const std::string& contenuto) {
    ASSERT_TRUE(platform::writeFileBytes(ModMain::CartellaDati + nome, contenuto));
  };
  metti("ECU 1111 2020-01-01 10.00.00.cqn", configurazione(1111, "11"));
  metti("ECU 2020-01-01 10.00.00.cqn", configurazione(0, "00"));
  metti("FIAT_PUNTO__.cqn", configurazione(2222, "F0"));
  const std::string seriale2222 = firmware::SerialeProduzione(collaudo(2222));
  ASSERT_TRUE(platform::writeFileBytes(firmware::FileInSospeso(seriale2222),
                                       "[OBD]\r\n1\r\n[SAVED]\r\n20200101-100000\r\n" + configurazione(2222, "P0")));
  metti("ECU 2222 2020-01-01 10.00.00.cqn", configurazione(2222, "P0"));

  // Seven updates of ECU 2222, each a day later, each backup kept.
  for (int giorno = 1; giorno <= 7; ++giorno) {
    const std::string mappa = "2" + std::to_string(giorno);
    ASSERT_TRUE(platform::writeFileBytes(ModMain::FileBackupConfigurazione, configurazione(2222, mappa)));
    fs::last_write_time(ModMain::FileBackupConfigurazione,
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * (10 - giorno)));
    firmware::ConservaBackup(ModMain::FileBackupConfigurazione, 5);
    // The same backup kept again makes no second copy.
    firmware::ConservaBackup(ModMain::FileBackupConfigurazione, 5);
  }
  std::vector<std::string> mappe;
  for (const std::string& c : firmware::CopieDellEcu(seriale2222))
    mappe.push_back(sezioni(platform::readFileBytes(c).value_or(""))["[MAP_0]"]);
  EXPECT_EQ(mappe, (std::vector<std::string>{"27", "26", "25", "24", "23", "P0"}));
  EXPECT_EQ(firmware::CopieDellEcu(firmware::SerialeProduzione(collaudo(1111))).size(), 1u);
  // A backup saved with the OBD adaptation the update switched off: its
  // copy has it on.
  ASSERT_TRUE(platform::writeFileBytes(ModMain::FileBackupConfigurazione, configurazione(2222, "28")));
  firmware::ConservaBackup(ModMain::FileBackupConfigurazione, 5, true);
  const auto ultime = firmware::CopieDellEcu(seriale2222);
  ASSERT_FALSE(ultime.empty());
  const std::string ultima = platform::readFileBytes(ultime.front()).value_or("");
  EXPECT_EQ(sezioni(ultima)["[MAP_0]"], "28");
  EXPECT_EQ(obd(ultima) & 0x04, 0x04);
  for (const char* n : {"ECU 1111 2020-01-01 10.00.00.cqn", "ECU 2020-01-01 10.00.00.cqn", "FIAT_PUNTO__.cqn"})
    EXPECT_TRUE(fs::exists(ModMain::CartellaDati + n)) << n;
}

TEST_F(CopieTest, ARetiredBackupIsNeverDeletedWithoutACopy) {
  const std::string seriale = firmware::SerialeProduzione(collaudo(1111));
  const std::string config = configurazione(1111, "AA");
  struct Caso {
    const char* nome;
    std::string sospeso;   // the pending file's bytes; "" written by ScriviInSospeso
    bool cartellaDati;     // the data folder can be written
    size_t copie;          // copies of the ECU after
    bool datato;           // kept beside the backup under a dated name
  };
  const Caso casi[] = {
      {"written by an update", "", true, 1, false},
      {"the data folder refuses the copy", "", false, 0, true},
      {"not a backup this program wrote", "damaged", true, 0, true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    for (const auto& e : fs::directory_iterator(d.path().toStdString())) fs::remove_all(e.path());
    fs::create_directories(percorso("bin"));
    if (c.cartellaDati) fs::create_directories(percorso("Dati"));
    const std::string pen = firmware::FileInSospeso(seriale);
    if (c.sospeso.empty()) {
      ASSERT_TRUE(firmware::ScriviInSospeso(seriale, false, config));
    } else {
      ASSERT_TRUE(platform::writeFileBytes(pen, c.sospeso));
    }
    const std::string prima = platform::readFileBytes(pen).value_or("");

    EXPECT_TRUE(firmware::RitiraInSospeso(seriale));
    EXPECT_FALSE(fs::exists(pen));
    EXPECT_EQ(firmware::CopieDellEcu(seriale).size(), c.copie);
    const std::vector<std::string> accanto = platform::listFiles(percorso("bin"));
    ASSERT_EQ(accanto.size(), c.datato ? 1u : 0u);
    if (c.datato) {
      EXPECT_EQ(platform::readFileBytes(percorso("bin/" + accanto[0])).value_or(""), prima);
    }
    // Nothing pending: nothing to retire.
    EXPECT_TRUE(firmware::RitiraInSospeso(seriale));
  }
}

}  // namespace
