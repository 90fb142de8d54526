// Firmware image loader: zones, S2 records, identification, bad images.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/FileCodificati.h"
#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"

using namespace ModMain;
namespace fs = std::filesystem;

namespace {

// A well-formed S2 record.
std::string s2(int32_t address, const std::string& data) {
  // The count byte covers the three address bytes, the data and the checksum, so it is the data
  // size plus 4. One byte of data gives 05.
  std::string bytes;
  bytes.push_back(static_cast<char>(data.size() + 4));
  bytes.push_back(static_cast<char>(address >> 16));
  bytes.push_back(static_cast<char>(address >> 8));
  bytes.push_back(static_cast<char>(address));
  bytes += data;
  // The checksum is the complement of the low byte of the sum over count, address and data, so it
  // has to be computed once all of those are in place and before it is appended itself.
  unsigned sum = 0;
  for (unsigned char c : bytes) sum += c;
  bytes.push_back(static_cast<char>(~sum & 0xFF));
  return "S2" + ModGlobFunct::StringaInHex(bytes);
}

// 17 bytes of identification, padded with 21 blanks to the 38 that the loader returns. The first
// bytes are binary, hence the explicit length.
const std::string kId = std::string("\x05\x71\x03\x03\x20\x15 QNF QN MKC", 17) + std::string(21, ' ');

// The loader keeps its address, zones and image in ModMain globals, so each test starts by setting
// them again. The one zone, FC0000 to FFFFFF, puts address FC0000 at index 0 of DatiFlash.
class Image : public ::testing::Test {
 protected:
  void SetUp() override {
    IndirizzoIdFirmware = "00FFE000";
    ZoneFlash = {};
    DimensioneDatiFlash = 0;
    ASSERT_TRUE(ZoneFlashDaRighe({"H00FC0000 H00FFFFFF"}, ZoneFlash, DimensioneDatiFlash));
  }
};

}  // namespace

TEST_F(Image, IdentificationAtTheDefaultAddress) {
  // The size is last address minus first, one less than the number of bytes: 0x3FFFF here, for an
  // image of 0x40000.
  EXPECT_EQ(DimensioneDatiFlash, 0x3FFFF);
  const std::string id = IdFirmwareDaRighe({"S00B00004B565251204D4B43B5", s2(0xFFE000, kId), "S9030000FC"});
  EXPECT_EQ(id, kId);
  EXPECT_EQ(DatiFlash.size(), 0x40000u);
  // Bytes that no record wrote read as FF.
  EXPECT_EQ(DatiFlash[0], 0xFF);
  // FFE000 - FC0000 = 3E000, the index of the first identification byte.
  EXPECT_EQ(DatiFlash[0x3E000], 0x05);
}

TEST_F(Image, RecordRules) {
  // The identification is taken from the image after the records are applied, so a later one-byte
  // record changes its first byte alone and leaves the other 37.
  const std::string id = IdFirmwareDaRighe({
      s2(0xFFE000, kId),
      s2(0xFFE000, "\x06"),           // the later record wins
      s2(0xF00000, "\x11\x22"),       // outside every zone: ignored
      "s2" + s2(0xFC0000, "\x33").substr(2),  // lower-case type: ignored
      "S1" + s2(0xFC0000, "\x44").substr(2),  // other record types ignored
      "S3" + s2(0xFC0000, "\x44").substr(2),
      s2(0xFC0000, "\x55") + "  ",    // trailing blanks allowed
  });
  ASSERT_EQ(id.size(), 38u);
  EXPECT_EQ(id[0], '\x06');
  EXPECT_EQ(id.substr(1), kId.substr(1));
  EXPECT_EQ(DatiFlash[0], 0x55);
}

TEST_F(Image, AddressLine) {
  // The line after the marker replaces the default address, in plain hex without the H of the zone
  // files.
  EXPECT_EQ(IdFirmwareDaRighe({"[AdrFrmwarEcu]", "00FC0010", s2(0xFC0010, kId)}), kId);
  EXPECT_EQ(IndirizzoIdFirmware, "00FC0010");  // kept for the next image
  // Put back by hand, because the address just read would otherwise still apply to the lines
  // below.
  IndirizzoIdFirmware = "00FFE000";
  // A marker on the last line has no address after it, which invalidates the image even though its
  // record is good.
  EXPECT_EQ(IdFirmwareDaRighe({s2(0xFFE000, kId), "[AdrFrmwarEcu]"}), kIdFirmwareNonValido);
  EXPECT_EQ(IdFirmwareDaRighe({"[AdrFrmwarEcu]", "nothex", s2(0xFFE000, kId)}), kIdFirmwareNonValido);
  // Only 16 bytes lie between FFFFF0 and the end of the image, too few for an identification of
  // 38.
  EXPECT_EQ(IdFirmwareDaRighe({"[AdrFrmwarEcu]", "00FFFFF0", s2(0xFFE000, kId)}), kIdFirmwareNonValido);
}

TEST_F(Image, CorruptedRecordsInvalidateTheWholeImage) {
  const std::string good = s2(0xFFE000, kId);
  std::string badSum = good;
  // Swapping one digit for another keeps the record's length and its hex form, so only the
  // checksum can give it away.
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  std::string badCount = good;
  // Index 3 is the low digit of the count: 2A, for 38 + 4 bytes, becomes 20 and no longer matches
  // the record's length.
  badCount[3] = badCount[3] == '0' ? '1' : '0';
  const std::string cases[] = {
      badSum,
      badCount,
      good.substr(0, good.size() - 1),  // odd length
      good.substr(0, 20),               // truncated
      "S2" + std::string(10, 'G'),      // not hex
      "S2",
      "S203FFE0",                       // count below address + checksum
  };
  for (const std::string& bad : cases) {
    // The good record comes first and would be enough by itself; a single damaged one after it
    // must still cost the whole image.
    EXPECT_EQ(IdFirmwareDaRighe({good, bad}), kIdFirmwareNonValido) << bad;
  }
  // A record that would run past the image.
  EXPECT_EQ(IdFirmwareDaRighe({s2(0xFFFFFE, "\x01\x02\x03")}), kIdFirmwareNonValido);
}

// This check is stricter than the loader: it wants an S8 record at the end and nothing but records
// and address lines before it. Lines count from 1, and 0 stands for a defect of the image as a
// whole, such as a missing end.
TEST_F(Image, TheWholeImageIsCheckedBeforeUse) {
  const std::string id = s2(0xFFE000, kId);
  std::string guasto = id;
  guasto.back() = guasto.back() == '0' ? '1' : '0';
  struct Caso {
    std::vector<std::string> righe;
    DifettoImmagine difetto;
    int riga;
  };
  const Caso casi[] = {
      {{"S00B00004B565251204D4B43B5", "[AdrFrmwarEcu]", "00FFE000", id, "", "S804FC0000FF"}, DifettoImmagine::Nessuno, 0},
      {{id, "S804FC0000FF  "}, DifettoImmagine::Nessuno, 0},
      {{id}, DifettoImmagine::FineMancante, 0},
      {{}, DifettoImmagine::NessunRecord, 0},
      {{"S804FC0000FF"}, DifettoImmagine::NessunRecord, 0},
      {{id, guasto, "S804FC0000FF"}, DifettoImmagine::RecordDanneggiato, 2},
      {{id, "S804FC0000F0"}, DifettoImmagine::RecordDanneggiato, 2},
      // A record that starts outside the zones is passed over, as the loader
      // does; one that starts inside and runs out of them is at fault.
      {{id, s2(0xF00000, "\x11"), "S804FC0000FF"}, DifettoImmagine::Nessuno, 0},
      {{s2(0xFBFFFF, "\x11\x22"), "S804FC0000FF"}, DifettoImmagine::NessunRecord, 0},
      {{id, s2(0xFFFFFF, "\x11\x22"), "S804FC0000FF"}, DifettoImmagine::FuoriZona, 2},
      {{"garbage", id, "S804FC0000FF"}, DifettoImmagine::NonRecord, 1},
      {{id, "S1" + id.substr(2), "S804FC0000FF"}, DifettoImmagine::Nessuno, 0},
      {{id, "S804FC0000FF", id}, DifettoImmagine::NonRecord, 3},
  };
  for (const Caso& c : casi) {
    const ErroreImmagine e = VerificaRigheFirmware(c.righe, ZoneFlash);
    EXPECT_EQ(e.difetto, c.difetto) << c.righe.size();
    EXPECT_EQ(e.riga, c.riga) << c.righe.size();
  }
  // LF line ends read as the same lines.
  EXPECT_EQ(RigheFirmware(id + "\n" + "S804FC0000FF\n"), (std::vector<std::string>{id, "S804FC0000FF", ""}));
}

TEST(Zones, Rules) {
  TabellaZone z{};
  int32_t dim = 0;
  // The blank line takes no place in the table, so the third line becomes zone 1, and the word
  // between its two addresses is passed over. The size spans the gap between the zones and
  // disregards the zone starting at 0: FFFFFF - F80000 = 7FFFF.
  ASSERT_TRUE(ZoneFlashDaRighe({"H00F80000 H00F9FFFF", "", "H00FC0000 comment H00FFFFFF", "H00000000 H00FFFFFF"},
                               z, dim));
  EXPECT_EQ(z[0][0], 0xF80000);
  EXPECT_EQ(z[1][1], 0xFFFFFF);
  EXPECT_EQ(dim, 0xFFFFFF - 0xF80000);
  EXPECT_TRUE(IndirizzoInZona(0xF80000, z));  // both ends included
  EXPECT_TRUE(IndirizzoInZona(0xF9FFFF, z));
  EXPECT_FALSE(IndirizzoInZona(0xFA0000, z));  // zone 2 starts at 0: empty
  EXPECT_FALSE(IndirizzoInZona(0, z));

  // A shorter file replaces the whole table.
  ASSERT_TRUE(ZoneFlashDaRighe({"H00FC0000 H00FFFFFF"}, z, dim));
  EXPECT_EQ(z[1][0], 0);
  EXPECT_EQ(dim, 0x3FFFF);

  // Every list refused below must leave the table exactly as it was, with no zone half replaced.
  const TabellaZone before = z;
  std::vector<std::string> fifteen(15, "H00FC0000 H00FFFFFF");
  EXPECT_FALSE(ZoneFlashDaRighe(fifteen, z, dim));
  EXPECT_FALSE(ZoneFlashDaRighe({"H00FC00"}, z, dim));
  EXPECT_FALSE(ZoneFlashDaRighe({"HXXFC0000 H00FFFFFF"}, z, dim));
  EXPECT_FALSE(ZoneFlashDaRighe({"HFFFFFFFF HFFFFFFFF"}, z, dim));  // past 32 bits signed
  EXPECT_EQ(z, before);
  EXPECT_TRUE(ZoneFlashDaRighe({}, z, dim));  // nothing listed: kept
  EXPECT_EQ(z, before);
}

TEST(Zones, HugeOrReversedZonesNeverAllocateOrCrash) {
  ZoneFlash = {};
  // These addresses fit a signed 32-bit number, but the image would take nearly 2 GB, so the
  // loader has to give up before allocating it.
  ASSERT_TRUE(ZoneFlashDaRighe({"H00000001 H7FFFFFFF"}, ZoneFlash, DimensioneDatiFlash));
  EXPECT_EQ(IdFirmwareDaRighe({}), kIdFirmwareNonValido);
  ASSERT_TRUE(ZoneFlashDaRighe({"H00FFFFFF H00FC0000"}, ZoneFlash, DimensioneDatiFlash));
  // FC0000 - FFFFFF is -3FFFF, which must not reach an allocation as a huge unsigned size.
  EXPECT_LT(DimensioneDatiFlash, 0);
  EXPECT_EQ(IdFirmwareDaRighe({}), kIdFirmwareNonValido);
  EXPECT_TRUE(DatiFlash.empty());
}

TEST(Loader, FilesOfTheGeneration) {
  const std::string base = ::testing::TempDir() + "/kvr_fw";
  fs::remove_all(base);
  fs::create_directories(base + "/bin");
  // Sets the file paths used below, so it has to run before any file is written.
  PreparaVarianteEPercorsi(Variante::Principale, base + "/bin");
  IndirizzoIdFirmware = "00FFE000";
  ZoneFlash = {};
  DimensioneDatiFlash = 0;
  // No file, no embedded image.
  EXPECT_EQ(LeggiIdFirmware(2), kIdFirmwareNonValido);
  EXPECT_EQ(LeggiIdFirmware(7), kIdFirmwareNonValido);

  // Generations 1 and 2 share this zone file. Each stream is a temporary, closed at the end of its
  // statement, so the bytes are on disk before the loader reads them.
  std::ofstream(FileZoneFlashMkb, std::ios::binary) << "H00FC0000 H00FFFFFF\r\n";
  std::ofstream(FileFirmwareMkc, std::ios::binary) << s2(0xFFE000, kId) << "\r\nS804FC0000FF\r\n";
  EXPECT_EQ(LeggiIdFirmware(2), kId);
  // The encoded form of the same image reads the same.
  std::ofstream(FileFirmwareMkb, std::ios::binary)
      << ModCript::CriptaRiga(ModCript::kParolaChiave) << "\r\n" << ModCript::CriptaRiga(s2(0xFFE000, kId)) << "\r\n"
      << ModCript::CriptaRiga("S804FC0000FF");
  EXPECT_EQ(LeggiIdFirmware(1), kId);
  // Generation 0 has its own zone file, missing here: the zones read before
  // stay, as the loader always did.
  std::ofstream(FileFirmwareMka, std::ios::binary) << s2(0xFFE000, kId) << "\r\nS804FC0000FF";
  // Depends on the calls above having loaded the zones; run first, it would find the table empty.
  EXPECT_EQ(LeggiIdFirmware(0), kId);
}

TEST(Loader, ProductImagesCarryTheirIdentification) {
  const char* env = std::getenv("KVR_SOURCE_DIR");
  const std::string src = env ? env : fs::path(__FILE__).parent_path().parent_path().parent_path().string();
  if (!fs::exists(src + "/data/bin/Flash_MKB.ini")) GTEST_SKIP() << "no product data set";
  for (Variante v : {Variante::Principale, Variante::Gemella}) {
    PreparaVarianteEPercorsi(v, src + "/data/bin");
    for (int32_t hw : {0, 1, 2}) {
      // Reset for each generation, so that an address or zones left by the previous image cannot
      // make this one pass.
      IndirizzoIdFirmware = "00FFE000";
      ZoneFlash = {};
      DimensioneDatiFlash = 0;
      const std::string id = LeggiIdFirmware(hw);
      EXPECT_EQ(id.size(), 38u) << hw;
      EXPECT_NE(id, kIdFirmwareNonValido) << hw;
    }
  }
}

TEST(Loader, ResourceLines) {
  const std::string bytes = ModCript::CriptaRiga("S2") + "\r\nBAD\r\n" + ModCript::CriptaRiga("x") + "\r\ndropped";
  // A line that cannot be decoded stays as an empty one, while whatever follows the last CR LF is
  // dropped.
  EXPECT_EQ(ModCript::RigheRisorsa(bytes), (std::vector<std::string>{"S2", "", "x"}));
  EXPECT_EQ(ModCript::RigheRisorsa(""), std::vector<std::string>{""});
  std::vector<std::string> lines;
  EXPECT_FALSE(ModCript::CaricaRisorsaFirmware(lines, "999"));
}

// A missing image file falls back on the image built into the program, which
// must be a sound image of its generation.
TEST(Loader, EmbeddedImagesAreSound) {
  for (const char* id : {"101", "102", "103", "104", "105", "106"}) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ModCript::CaricaRisorsaFirmware(lines, id)) << id;
    // Also makes front() valid on the next line.
    ASSERT_GT(lines.size(), 10u) << id;
    // An encoded line consists of digits, so a leading S0 shows that the lines came back decoded.
    EXPECT_EQ(lines.front().substr(0, 2), "S0") << id;
  }
}
