// The firmware library's rules without a window: the version comparison,
// the flash address list and its zones, the chunk frames, the installer
// archive (PC code and the folder of its file, slots, block 17 both ways,
// the dialog's order) and the configuration file names.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "firmware/ModFileConfigurazione.h"
#include "firmware/ModFirmware.h"
#include "platform/TextFile.h"

namespace {

namespace A = firmware::ModArchivioDatiInstallatore;
using firmware::Confronto;

// Six raw bytes and then 32 spaces, 38 characters in all. Day and month are plain numbers (27 is
// the 27th), while the two year bytes are read by their hex digits: 0x20, 0x15 is 2015.
std::string id(uint8_t ma, uint8_t mi, uint8_t g, uint8_t m, uint8_t a1, uint8_t a2) {
  std::string s{static_cast<char>(ma), static_cast<char>(mi), static_cast<char>(g), static_cast<char>(m),
                static_cast<char>(a1), static_cast<char>(a2)};
  return s + std::string(32, ' ');
}

// The version pair decides before any date: 6.00 built in 2010 counts as newer than 5.48 of 2015.
// With equal versions the date is weighed year, month, day, so 27/2/2015 is older than 3/3/2015
// and 1/1/2016 is newer. The boot loader's id counts as older even though its first byte, 0x42, is
// above the 5 of F.
TEST(ConfrontaVersioni, OlderNewerAndBuildDates) {
  const std::string F = id(5, 0x48, 3, 3, 0x20, 0x15);
  const std::string boot = "\x42\x01\x04\x21\x00\x66";
  struct Caso {
    std::string e, f;
    Confronto atteso;
  } casi[] = {
      {F, ModMain::kIdFirmwareNonValido, Confronto::NessunaImmagine},
      {"", F, Confronto::NessunaImmagine},
      {id(5, 0x47, 27, 2, 0x20, 0x15), F, Confronto::EcuPiuVecchia},
      {id(4, 0x99, 1, 1, 0x20, 0x20), F, Confronto::EcuPiuVecchia},
      {boot, F, Confronto::EcuPiuVecchia},
      {id(6, 0x00, 1, 1, 0x20, 0x10), F, Confronto::EcuPiuNuova},
      {id(5, 0x49, 1, 1, 0x20, 0x10), F, Confronto::EcuPiuNuova},
      {id(5, 0x48, 27, 2, 0x20, 0x15), F, Confronto::BuildPiuVecchia},
      {id(5, 0x48, 2, 3, 0x20, 0x15), F, Confronto::BuildPiuVecchia},
      {id(5, 0x48, 3, 3, 0x20, 0x14), F, Confronto::BuildPiuVecchia},
      {id(5, 0x48, 4, 3, 0x20, 0x15), F, Confronto::BuildPiuNuova},
      {id(5, 0x48, 1, 1, 0x20, 0x16), F, Confronto::BuildPiuNuova},
      {F, F, Confronto::StessaBuild},
  };
  for (const Caso& c : casi) {
    // Names the failing row by its leading bytes in hex. The row with an empty id is fine here,
    // since substr(0, 6) of an empty string is an empty string.
    SCOPED_TRACE(ModGlobFunct::StringaInHex(c.e.substr(0, 6)));
    EXPECT_EQ(firmware::ConfrontaVersioni(c.e, c.f, boot), c.atteso);
  }
}

TEST(IndirizziFlash, S2LinesGiveTheirAddressesAndTheirZones) {
  // Only the S2 lines count, and the address is the six characters after the type and the two
  // length digits: S214 010000 00 gives 010000. The digits are not checked at this stage, so
  // GGGGGG comes through, and a bare S2 gives an empty entry.
  const std::vector<std::string> righe = {"S0030000FC", "S21401000000", "S2140180FF00", "S214FFE000AA",
                                          "S1130000", "S2", "S214GGGGGG00", "S9030000FC"};
  const auto a = firmware::IndirizziDaRighe(righe);
  EXPECT_EQ(a, (std::vector<std::string>{"010000", "0180FF", "FFE000", "", "GGGGGG"}));
  // With no S2 line at all the result is one empty entry, not an empty list; ZoneDegliIndirizzi
  // turns that entry into its warning.
  EXPECT_EQ(firmware::IndirizziDaRighe({"S0030000FC"}), std::vector<std::string>{""});

  // Two zones with both ends given: 0x0180FF lies within the first, 0x300000 in neither.
  ModMain::TabellaZone zone{};
  zone[0] = {0x010000, 0x01FFFF};
  zone[1] = {0xFFE000, 0xFFFFFF};
  // An address in no zone, or no hex number, is passed over.
  auto z = firmware::ZoneDegliIndirizzi({"010000", "0180FF", "300000", "ZZ"}, zone);
  EXPECT_FALSE(z.nessunIndirizzo);
  EXPECT_TRUE(z.marcate[0]);
  EXPECT_FALSE(z.marcate[1]);
  EXPECT_FALSE(firmware::ZoneDegliIndirizzi({"300000"}, zone).qualcuna());
  // An empty entry ends the scan with the warning, whatever came before.
  EXPECT_TRUE(firmware::ZoneDegliIndirizzi({""}, zone).nessunIndirizzo);
  // The list built above has three good addresses before its empty entry, and the warning still
  // wins.
  EXPECT_TRUE(firmware::ZoneDegliIndirizzi(a, zone).nessunIndirizzo);
}

TEST(IndirizziFlash, AMissingOrUnreadableFileGivesNoAddressNeverACrash) {
  QTemporaryDir d;
  const std::string p = d.path().toStdString() + "/fw.frh";
  ASSERT_TRUE(platform::writeFileBytes(p, "S21401000000\r\nS214020000\r\n"));
  EXPECT_EQ(firmware::CaricaAdrFlash(p), (std::vector<std::string>{"010000", "020000"}));
  // The explicit length 6 keeps the leading NUL, at which a plain C string would end. The S2 after
  // the unreadable line carries no address, so the result is the single empty entry.
  ASSERT_TRUE(platform::writeFileBytes(p, std::string("\0\xff\r\nS2", 6)));
  EXPECT_EQ(firmware::CaricaAdrFlash(p), std::vector<std::string>{""});
}

// A frame is 8 header bytes, 128 data bytes and one check byte, 137 in all. The 300-byte image
// starts at 0x10000, so its three chunks start at offsets 0, 128 and 256; only the last one holds
// the bytes set at 260 to 269, and the other two are reported as all 0xFF.
TEST(ChunkFlash, FrameLayoutPaddingAndTheAllFFSkip) {
  std::vector<uint8_t> dati(300, 0xFF);
  for (size_t i = 0; i < 10; ++i) dati[260 + i] = static_cast<uint8_t>(i + 1);
  struct Caso {
    int32_t indirizzo;
    bool tuttoFF;
  } casi[] = {{0x10000, true}, {0x10080, true}, {0x10100, false}};
  for (const Caso& c : casi) {
    const auto k = firmware::ComponiChunk(c.indirizzo, dati, 0x10000);
    ASSERT_EQ(k.trama.size(), 137u);
    EXPECT_EQ(k.tuttoFF, c.tuttoFF);
    // The length is given because the fifth byte is zero and would otherwise be lost from the
    // expected string.
    EXPECT_EQ(k.trama.substr(0, 5), std::string("\x41\x02\x87\x08\x00", 5));
    // The address goes out in three bytes, highest first: 0x10080 becomes 01 00 80.
    EXPECT_EQ(static_cast<uint8_t>(k.trama[5]), (c.indirizzo >> 16) & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(k.trama[6]), (c.indirizzo >> 8) & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(k.trama[7]), c.indirizzo & 0xFF);
    // The check byte is the XOR of everything before it, header included.
    EXPECT_EQ(static_cast<uint8_t>(k.trama[136]), ModBlck::CalcolaXor(k.trama.substr(0, 136)));
  }
  // The last chunk runs past the image: its missing bytes are 0xFF.
  const auto ultimo = firmware::ComponiChunk(0x10100, dati, 0x10000);
  // Data byte n of this chunk is dati[256 + n]: 4 is dati[260], the first value set, and 13 is
  // dati[269], the last. At 44 the index reaches 300, the first byte past the image.
  EXPECT_EQ(static_cast<uint8_t>(ultimo.trama[8 + 4]), 1);
  EXPECT_EQ(static_cast<uint8_t>(ultimo.trama[8 + 13]), 10);
  EXPECT_EQ(static_cast<uint8_t>(ultimo.trama[8 + 44]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(ultimo.trama[8 + 127]), 0xFF);
}

// ---- Installer archive ----

class ArchivioTest : public ::testing::Test {
 protected:
  // The archive, the PC code and the clock are globals shared with other tests, so each test
  // starts from an empty archive, a known code and 3 March 2015, 09:05. The clock returns the
  // fixture's own time, which minuti() moves on.
  void SetUp() override {
    codice = ModMain::CodicePc;
    ModMain::CodicePc = "ABC12345";
    A::ArchivioInterventi = {};
    adesso = {};
    adesso.tm_year = 2015 - 1900;
    adesso.tm_mon = 2;
    adesso.tm_mday = 3;
    adesso.tm_hour = 9;
    adesso.tm_min = 5;
    A::Adesso = [this] { return adesso; };
  }
  void TearDown() override {
    // The clock function holds a pointer to this fixture and must not outlive it.
    A::Adesso = nullptr;
    ModMain::CodicePc = codice;
    A::ArchivioInterventi = {};
  }
  // The year is counted from 2000, so 15 is 2015; month and day start from 1.
  static A::RecordIntervento rec(const std::string& c, int a, int m, int g, int o, int mi, int tipo) {
    return A::RecordIntervento{c, a, m, g, o, mi, tipo, true};
  }
  void minuti(int n) {
    adesso.tm_min += n;
    // mktime carries the overflow into the hour and beyond: 09:05 plus 59 is minute 64, which
    // becomes 10:04.
    std::mktime(&adesso);
  }
  std::tm adesso{};
  std::string codice;
};

TEST(CodicePc, ThePositionsOfTheFileGiveLettersAndDigits) {
  // Bytes 20, 25 and 30 give the letters by adding 64 (15 is O, 0 is @, 3 is C); bytes 35 to 55 in
  // steps of five give the digits.
  std::string t(201, '\0');
  t[20] = 15;
  t[25] = 0;
  t[30] = 3;
  for (size_t i : {35, 40, 45, 50, 55}) t[i] = static_cast<char>(i % 10);
  EXPECT_EQ(A::CodiceDaByte(t), "O@C50505");
  // A short file: the blanks appended give "`" and "P".
  EXPECT_EQ(A::CodiceDaByte(""), "```PPPPP");
  // Cut to 30 bytes, the text still has positions 20 and 25 but not 30, so only the first two
  // letters survive.
  EXPECT_EQ(A::CodiceDaByte(t.substr(0, 30)), "O@`PPPPP");
}

// A home of the test's own, with or without a Documents folder; the
// caller's environment comes back at the end.
class CasaProvvisoria {
 public:
  CasaProvvisoria() {
    // qgetenv gives a null array for a variable that is not set, which differs from an empty one;
    // the destructor relies on this to unset it again instead of leaving it empty.
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) salvate_.emplace_back(v, qgetenv(v));
    home = std::filesystem::path(dir_.path().toStdString()) / "home";
    std::filesystem::create_directories(home);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // The XDG variables are redirected too, since a value inherited from the caller would take
    // precedence over the folders derived from HOME.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / ".local/share").string()));
  }
  ~CasaProvvisoria() {
    for (const auto& [v, x] : salvate_) x.isNull() ? qunsetenv(v) : qputenv(v, x);
  }
  std::filesystem::path home;

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<const char*, QByteArray>> salvate_;
};

// Letters run from 64 to 79, that is 64 plus 0 to 15. The code of an empty file, ```PPPPP, fails
// this check.
bool codiceValido(const std::string& c) {
  if (c.size() != 8) return false;
  for (size_t i = 0; i < 3; ++i)
    if (c[i] < 64 || c[i] > 79) return false;
  for (size_t i = 3; i < 8; ++i)
    if (c[i] < '0' || c[i] > '9') return false;
  return true;
}

TEST(CodicePc, WithoutADocumentsFolderTheFileLivesInTheUsersDataFolder) {
  namespace fs = std::filesystem;
  CasaProvvisoria casa;
  // Must be asked after casa has changed the environment, or it would name the real user's data
  // folder.
  const fs::path dati = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
  ASSERT_FALSE(dati.empty());
  ASSERT_FALSE(fs::exists(dati));
  // A code of this PC, not the one every PC without the folder would get.
  const std::string codice = A::LeggiCodicePc();
  EXPECT_TRUE(codiceValido(codice)) << codice;
  EXPECT_EQ(platform::readFileBytes((dati / "sdk_id.ini").string()).value_or("").size(), 201u);
  // The second reading must find the file the first one stored; a code made afresh on each call
  // would fail here.
  EXPECT_EQ(A::LeggiCodicePc(), codice);
  EXPECT_FALSE(fs::exists(casa.home / "Documents" / "sdk_id.ini"));

  // With a Documents folder the file lies there, as it always has.
  fs::create_directory(casa.home / "Documents");
  // The code may differ from the one in the data folder: what is required is that it is valid,
  // stored here and repeated.
  const std::string nelleCarte = A::LeggiCodicePc();
  EXPECT_TRUE(codiceValido(nelleCarte)) << nelleCarte;
  EXPECT_EQ(platform::readFileBytes((casa.home / "Documents" / "sdk_id.ini").string()).value_or("").size(), 201u);
  EXPECT_EQ(A::LeggiCodicePc(), nelleCarte);
}

TEST_F(ArchivioTest, SlotRules) {
  // Eight valid records and a write from another PC: the oldest goes.
  for (int k = 0; k < 8; ++k) A::ArchivioInterventi[static_cast<size_t>(k)] = rec("OTHERPC1", 14, 1, 1 + k, 0, 0, 0);
  // Without this, slot 0 with day 1 would be the oldest and would be the one replaced.
  A::ArchivioInterventi[5].Giorno = 0;  // the oldest key
  A::RegistraIntervento(0);
  EXPECT_EQ(A::ArchivioInterventi[5].Codice, "ABC12345");
  EXPECT_EQ(A::ArchivioInterventi[5].Anno, 15);

  // The same PC within 60 minutes updates its record; after 61 it adds one.
  A::ArchivioInterventi = {};
  A::RegistraIntervento(0);
  // From 09:05 to 10:04: slot 0 takes the new time and slot 1 stays empty, type 255.
  minuti(59);
  A::RegistraIntervento(0);
  EXPECT_EQ(A::ArchivioInterventi[0].Minuto, 4);
  EXPECT_EQ(A::ArchivioInterventi[0].Ora, 10);
  EXPECT_EQ(A::ArchivioInterventi[1].Tipo, 255);
  // The hour is counted from the updated time, 10:04, so 11:05 is 61 minutes later and the write
  // takes slot 1.
  minuti(61);
  A::RegistraIntervento(0);
  EXPECT_EQ(A::ArchivioInterventi[1].Tipo, 0);

  // An auto-tuning record is replaced wherever it is.
  A::ArchivioInterventi[6] = rec("OTHERPC1", 10, 1, 1, 0, 0, 1);
  // Free slots exist, yet slot 6 is overwritten although it belongs to another PC: type 1 keeps a
  // single record.
  A::RegistraIntervento(1);
  EXPECT_EQ(A::ArchivioInterventi[6].Codice, "ABC12345");
  EXPECT_EQ(A::ArchivioInterventi[6].Tipo, 1);
}

TEST_F(ArchivioTest, AWriteNeverTakesTheAutoTuningRecordOfItsPc) {
  // Slot 0 holds a fresh auto-tuning record of this PC and no write exists:
  // the write is not "recent" and goes to a free slot.
  A::ArchivioInterventi[0] = rec("ABC12345", 15, 3, 3, 9, 0, 1);
  A::RegistraIntervento(0);
  EXPECT_EQ(A::ArchivioInterventi[0].Tipo, 1);
  EXPECT_EQ(A::ArchivioInterventi[1].Tipo, 0);
}

TEST_F(ArchivioTest, Block17BothWaysAndTheClearedRecords) {
  A::ArchivioInterventi[2] = rec("PC", 15, 3, 3, 9, 5, 0);
  A::ConvertiArchivio(false);
  // Eight records of 15 bytes: the code in bytes 0 to 7, the year at 8, the month at 9 and, at 14,
  // the XOR of the first 14. Slot 2 thus starts at 30 and has its check byte at 44.
  ASSERT_EQ(ModBlck::ModificheBlocco17.size(), 120u);
  std::vector<int32_t> valori;
  for (size_t d = 0; d < 120; ++d) {
    EXPECT_EQ(ModBlck::ModificheBlocco17[d].Indice, static_cast<int32_t>(d));
    EXPECT_EQ(ModBlck::ModificheBlocco17[d].Maschera, 0);
    valori.push_back(ModBlck::ModificheBlocco17[d].Valore);
  }
  EXPECT_EQ(valori[30], 'P');
  EXPECT_EQ(valori[32], ' ');  // the code padded to 8
  auto letto = A::ArchivioDaByte(valori);
  EXPECT_TRUE(letto[2].Valido);
  EXPECT_EQ(letto[2].Codice, "PC      ");
  EXPECT_EQ(letto[2].Minuto, 5);
  // A wrong check byte empties the record; out-of-range bytes are clamped
  // (year 255 is 2255, month 0 is 1).
  valori[44] ^= 1;
  valori[0 * 15 + 8] = 255;
  valori[0 * 15 + 9] = 0;
  // The check byte is worked out again after the two changes; otherwise slot 0 would be emptied as
  // damaged and the clamping would never be seen.
  valori[0 * 15 + 14] = ModBlck::CalcolaXor([&] {
    std::string s;
    for (size_t i = 0; i < 14; ++i) s += static_cast<char>(valori[i]);
    return s;
  }());
  letto = A::ArchivioDaByte(valori);
  EXPECT_FALSE(letto[2].Valido);
  EXPECT_EQ(letto[2].Tipo, 255);
  EXPECT_EQ(letto[0].Anno, 255);
  EXPECT_EQ(letto[0].Mese, 1);

  // -1 clears every slot, and the changes for block 17 are prepared by the same call.
  A::CancellaIntervento(-1);
  for (const auto& r : A::ArchivioInterventi) {
    EXPECT_EQ(r.Tipo, 255);
    EXPECT_EQ(r.Codice, "ABC12345");
  }
  std::vector<int32_t> cancellati;
  for (const auto& p : ModBlck::ModificheBlocco17) cancellati.push_back(p.Valore);
  // A cleared record still carries a matching check byte, unlike the damaged slot 2 above, so it
  // reads back as valid with type 255.
  for (const auto& r : A::ArchivioDaByte(cancellati)) EXPECT_TRUE(r.Valido);
}

TEST_F(ArchivioTest, DialogOrderNewestFirstTiesBySlotEmptyLast) {
  A::ArchivioInterventi[1] = rec("A", 15, 3, 3, 9, 5, 0);
  A::ArchivioInterventi[4] = rec("B", 15, 3, 3, 9, 5, 1);
  A::ArchivioInterventi[6] = rec("C", 16, 1, 1, 0, 0, 0);
  const auto o = A::OrdineRighe(A::ArchivioInterventi);
  // Slot 6 is of 2016; slots 1 and 4 share the same minute, and their different types do not
  // affect the order.
  EXPECT_EQ(o, (std::array<int32_t, 8>{6, 1, 4, 0, 2, 3, 5, 7}));
}

// ---- Configuration file names ----

TEST(NomiFile, CompositionChecksAndSplit) {
  // Maker and model are required, the other two fields may be empty but keep their underscores, as
  // in A B_X1__.cqn. An underscore inside a field is refused because DividiNomeFile splits on it;
  // dots and slashes would disturb the extension or the path.
  struct Caso {
    std::string m, mo, c, i;
    firmware::EsitoNome esito;
    std::string nome;
  } casi[] = {
      {"A B", "X1", "", "", firmware::EsitoNome::Valido, "A B_X1__.cqn"},
      {"FIAT", "PUNTO", "4", "A1", firmware::EsitoNome::Valido, "FIAT_PUNTO_4_A1.cqn"},
      {"", "X", "", "", firmware::EsitoNome::MancaCostruttore, ""},
      {"A", "", "", "", firmware::EsitoNome::MancaModello, ""},
      {"A_B", "X", "", "", firmware::EsitoNome::NonValido, ""},
      {"A", "../X", "", "", firmware::EsitoNome::NonValido, ""},
      {"A", "X", "4\\", "", firmware::EsitoNome::NonValido, ""},
      {"A", "X", "", "1.2", firmware::EsitoNome::NonValido, ""},
      {"A\tB", "X", "", "", firmware::EsitoNome::NonValido, ""},
  };
  for (const Caso& c : casi) {
    std::string nome;
    EXPECT_EQ(firmware::ComponiNomeFile(c.m, c.mo, c.c, c.i, "cqn", nome), c.esito) << c.m << "|" << c.mo;
    EXPECT_EQ(nome, c.nome);
  }
  using P = std::array<std::string, 4>;
  // Fields past the fourth are dropped, missing ones come back empty, and the extension is
  // optional.
  EXPECT_EQ(firmware::DividiNomeFile("A_B_C_D_E.cqn"), (P{"A", "B", "C", "D"}));
  EXPECT_EQ(firmware::DividiNomeFile("AB.cqn"), (P{"AB", "", "", ""}));
  EXPECT_EQ(firmware::DividiNomeFile("A_B"), (P{"A", "B", "", ""}));
  for (int c : {'_', '.', '-', '/'}) EXPECT_FALSE(firmware::CarattereValido(c));
  // Code 8 is the backspace, accepted here, while a tab inside a name is refused above.
  for (int c : {96, 32, 97, 90, 48, 8}) EXPECT_TRUE(firmware::CarattereValido(c));
}

TEST(NomiFile, NotesMakersAndTheListingIgnoreCase) {
  // The note runs from its heading to the next one, joined by CR LF with none at the end.
  EXPECT_EQ(firmware::NotaDaRighe({"[INFO]", "x", "[NOTE]", "one", "two", "[FW]", "00"}), "one\r\ntwo");
  EXPECT_EQ(firmware::NotaDaRighe({"[NOTE]"}), "");
  EXPECT_EQ(firmware::NotaDaRighe({"[INFO]"}), "");
  EXPECT_EQ(firmware::PrimaRigaNota({"[NOTE]", "one", "two"}), "one");
  // Names are put in capitals, and the closing line break leaves an empty last entry.
  EXPECT_EQ(firmware::CostruttoriDaByte("fiat\r\nAlfa Romeo\r\n"), (std::vector<std::string>{"FIAT", "ALFA ROMEO", ""}));

  QTemporaryDir d;
  const std::string c = d.path().toStdString() + "/";
  for (const char* n : {"FIAT_PUNTO__.cqn", "fiat_uno__.CQN", "OPEL_ASTRA__.cqn", "FIAT.txt"})
    ASSERT_TRUE(platform::writeFileBytes(c + n, "x"));
  // A folder with a matching name and extension must not be listed as a file.
  std::filesystem::create_directory(c + "FIAT_DIR.cqn");
  // Prefix and extension both match in any case, while the names keep their own spelling.
  EXPECT_EQ(firmware::ElencaFileDati(c, "Fia", "cqn"), (std::vector<std::string>{"FIAT_PUNTO__.cqn", "fiat_uno__.CQN"}));
  EXPECT_EQ(firmware::ElencaFileDati(c, "", "cqn").size(), 3u);
  EXPECT_TRUE(firmware::ElencaFileDati(c + "missing/", "", "cqn").empty());
}

}  // namespace
