// Configuration INI lookups, thresholds, default sets, smoothing constants,
// coefficient files and the injector-type combo boxes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "QtApp.h"
#include "core/ClsLingue.h"
#include "core/ConfigIni.h"
#include "core/FileCodificati.h"
#include "ecu/LiveData.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckTipi.h"
#include "ecu/ModMainEcu.h"

using namespace ModMain;
namespace fs = std::filesystem;

namespace {

// Joins with CRLF between lines and none after the last, so a text built here ends exactly at its
// last line: {"a", "b"} gives "a\r\nb". Cases about a key on the last line depend on that.
std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

// Builds a complete coefficient file as lines, each key followed by its value line or, for the two
// matrices, by 23 rows. The six header lines come first, so "[m_mappa]" is at index 6 and its
// first row at index 7; the rejection cases rely on these positions.
std::vector<std::string> coeLines(int32_t id = 6, int32_t div = 100, int extraRowValues = 0) {
  std::vector<std::string> l = {"[note]", "a note", "[id]", std::to_string(id), "[div_fact]", std::to_string(div)};
  for (const char* key : {"[m_mappa]", "[q_mappa]"}) {
    l.push_back(key);
    for (int r = 0; r < 23; ++r) {
      std::string row;
      // Each cell holds row * 100 + column, so a swapped index shows up at once: row 22, column 23
      // is 2223. The spaces round each number check that the reader trims them.
      for (int c = 0; c < 24 + extraRowValues; ++c) row += (c ? "," : "") + std::string(" ") + std::to_string(r * 100 + c) + " ";
      l.push_back(row);
    }
  }
  // "[q_retta]" carries a tenth value on purpose, one more than is read.
  l.insert(l.end(), {"[m_retta]", "1,2,3,4,5,6,7,8,9", "[q_retta]", "-1,-2,-3,-4,-5,-6,-7,-8,-9,99", "[x_max_retta]",
                     "500", "[x_min_retta]", "-20"});
  return l;
}

}  // namespace

TEST(ConfigIni, ThresholdsAndDefaultSets) {
  // An empty list must give the built-in values, whatever an earlier test left in these globals.
  ImpostaVersioniEDefault({});
  EXPECT_EQ(SogliaVerNewMka, 0x103);
  EXPECT_EQ(SogliaVerDatiIn, 0x104);
  EXPECT_EQ(SogliaVer2ndGen, (std::array<int32_t, 2>{0x105, 0x300}));
  EXPECT_EQ(DefaultAdattamentoObd, kDefaultAdattamentoObd);

  // The thresholds are read as hexadecimal, with spaces and leading zeros accepted: "  0107 "
  // becomes 0x107. The default sets are decimal, split at '|'. MKA fills index 0 of the second
  // generation pair and MKB index 1.
  ImpostaVersioniEDefault({"[VER NEW MKA]", "  0107 ", "[VER DATI IN]", "110", "[VER DATI IN]", "111",
                           "[VER 2ND GEN MKB]", "not hex", "[VER 2ND GEN MKA]", "1FF",
                           "[SetDeffoOBD]", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21",
                           "[SetDeffoMAP]", "9|x|9", "[VER NEW MKA]"});
  EXPECT_EQ(SogliaVerNewMka, 0x107);  // the key on the last line has no value
  EXPECT_EQ(SogliaVerDatiIn, 0x111);  // the later occurrence wins
  EXPECT_EQ(SogliaVer2ndGen[0], 0x1FF);
  EXPECT_EQ(SogliaVer2ndGen[1], 0x300);  // not hex: default kept
  EXPECT_EQ(DefaultAdattamentoObd[0], 1);
  EXPECT_EQ(DefaultAdattamentoObd[19], 20);  // the 21st item ignored
  EXPECT_EQ(DefaultAdattamentoMappa[0], 9);
  EXPECT_EQ(DefaultAdattamentoMappa[1], 4);  // not a number: default kept
  EXPECT_EQ(DefaultAdattamentoMappa[2], 9);
  EXPECT_EQ(DefaultAdattamentoMappa[19], 50);  // short list: the rest keep theirs
  // Keys match exactly.
  ImpostaVersioniEDefault({"[ver new mka]", "200", " [VER NEW MKA]", "200"});
  // Neither the lower-case key nor the one with a leading space is found. The result is the
  // default and not the 0x107 of the call before, so each call starts again from the defaults.
  EXPECT_EQ(SogliaVerNewMka, 0x103);
}

// Both constants stay within 1 to 10 and are 10 when the value is absent, not a number or too
// large for 32 bits. Zero and negative values become 1, and the later of two equal keys wins.
TEST(ConfigIni, SmoothingConstants) {
  struct Case {
    std::vector<std::string> lines;
    int32_t kl, kp;
  } cases[] = {
      {{"[K_Lambda]", "25"}, 10, 10},  {{"[K_Lambda]", "0"}, 1, 10},    {{"[K_Lambda]", "-3"}, 1, 10},
      {{"[K_Lambda]", "word"}, 10, 10}, {{"[K_Pressure]", " 4 "}, 10, 4}, {{"[K_Pressure]"}, 10, 10},
      {{"[K_Lambda]", "3", "[K_Lambda]", "5"}, 5, 10}, {{"[K_Lambda]", "99999999999"}, 10, 10},
  };
  // The cases run one after the other with no reset between them. A pressure constant of 4
  // followed by an expected 10 therefore also proves that a call doesn't keep the previous result.
  for (const Case& c : cases) {
    LeggiCostantiK(c.lines);
    EXPECT_EQ(ModBlck::KLambda, c.kl) << join(c.lines);
    EXPECT_EQ(ModBlck::KPressione, c.kp) << join(c.lines);
  }
}

TEST(ConfigIni, SmoothingSeedsTheLatestBlockOne) {
  // The block list is global, so it is saved here and put back at the end for the tests that
  // follow.
  const auto saved = ModBlck::BlocchiEcu;
  BloccoEcu b1;
  b1.Id = 1;
  b1.Valori = {1, 2, 3};
  ModBlck::BlocchiEcu = {BloccoEcu{}, b1};
  // Emptied first, so the values found after the call can only have been copied from block 1.
  ModBlck::Blocco1Precedente = BloccoEcu{};
  LeggiCostantiK({});
  EXPECT_EQ(ModBlck::Blocco1Precedente.Valori, b1.Valori);
  // Compares addresses, not contents: the filtered values must be the very vector of the previous
  // block 1, so that a change to one is seen through the other.
  EXPECT_EQ(&ModBlck::ValoriFiltrati(), &ModBlck::Blocco1Precedente.Valori);
  ModBlck::BlocchiEcu = {BloccoEcu{}};  // no block 1: left as it was
  LeggiCostantiK({});
  EXPECT_EQ(ModBlck::Blocco1Precedente.Valori, b1.Valori);
  ModBlck::BlocchiEcu = saved;
}

TEST(ConfigIni, FileMissingLeavesTheList) {
  std::vector<std::string> lines = {"kept"};
  LeggiFileConfig(::testing::TempDir() + "/no_config.ini", lines);
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
  const std::string enc = ::testing::TempDir() + "/config_enc.ini";
  // The file starts with the encoded keyword, which marks its lines as encoded. That line is
  // consumed: it doesn't appear in the list read.
  std::ofstream(enc, std::ios::binary) << ModCript::CriptaRiga(ModCript::kParolaChiave) << "\r\n"
                                       << ModCript::CriptaRiga("[K_Lambda]") << "\r\n" << ModCript::CriptaRiga("4");
  LeggiFileConfig(enc, lines);
  // A successful read replaces the list; the "kept" line from before is gone.
  EXPECT_EQ(lines, (std::vector<std::string>{"[K_Lambda]", "4"}));
  std::string v;
  EXPECT_TRUE(ValoreChiave(lines, "[K_Lambda]", v));
  EXPECT_EQ(v, "4");
  EXPECT_FALSE(ValoreChiave(lines, "[K_Pressure]", v));
}

TEST(Coefficients, GoodFileAndItsValues) {
  Coefficienti c;
  ASSERT_TRUE(LeggiCoefficientiDaByte(join(coeLines(7, 50, 1)), c));  // a 25th row value is ignored
  EXPECT_EQ(c.note, "a note");
  EXPECT_EQ(c.id, 7);
  EXPECT_EQ(c.div_fact, 50);
  EXPECT_EQ(c.m_mappa[22][23], 2223);
  EXPECT_EQ(c.q_mappa[1][0], 100);
  EXPECT_EQ(c.m_retta[8], 9);
  EXPECT_EQ(c.q_retta[8], -9);  // the 10th value ignored
  EXPECT_EQ(c.x_max_retta, 500);
  EXPECT_EQ(c.x_min_retta, -20);
}

// Any single defect must reject the whole file and leave the caller's record untouched, even when
// the defect comes after sections that read well.
TEST(Coefficients, RejectedFilesLeaveTheRecord) {
  auto without = [](const std::string& key) {
    auto l = coeLines();
    auto it = std::find(l.begin(), l.end(), key);
    // Takes out the key together with the line after it, so no stray value is left behind to cause
    // the rejection instead.
    l.erase(it, it + 2);
    return l;
  };
  auto replaced = [](const std::string& key, const std::string& value) {
    auto l = coeLines();
    *(std::find(l.begin(), l.end(), key) + 1) = value;
    return l;
  };
  auto twice = coeLines();
  // A repeated key is an error here, while in the configuration INI the later occurrence wins.
  twice.insert(twice.end(), {"[id]", "3"});
  auto shortRow = coeLines();
  // Index 7 is the first row of "[m_mappa]".
  shortRow[7] = "1,2,3";
  auto truncated = coeLines();
  // Twenty lines leave the header, the "[m_mappa]" key and 13 of its 23 rows.
  truncated.resize(20);
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  } cases[] = {
      {"no [note]", without("[note]")},
      {"no [x_min_retta]", without("[x_min_retta]")},
      {"key twice", twice},
      {"row of 3 values", shortRow},
      {"truncated matrix", truncated},
      {"word as id", replaced("[id]", "six")},
      {"short line", replaced("[m_retta]", "1,2,3")},
      {"divisor 0", replaced("[div_fact]", "0")},
      {"value past 32 bits", replaced("[x_max_retta]", "4294967296")},
      {"key on the last line", {"[note]"}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    Coefficienti rec;
    // A marker value: if it is still 42 after the call, nothing was written to the record before
    // the defect was found.
    rec.id = 42;
    EXPECT_FALSE(LeggiCoefficientiDaByte(join(c.lines), rec)) << c.name;
    EXPECT_EQ(rec.id, 42) << c.name;
  }
}

TEST(Coefficients, FolderLoad) {
  const std::string dir = ::testing::TempDir() + "/kvr_coe";
  // The temporary folder can outlive a run, and the first check needs this one to be absent.
  fs::remove_all(dir);
  std::vector<Coefficienti> table;
  EXPECT_FALSE(CaricaCoefficienti(dir, table));  // missing folder
  // After a failed load the table isn't empty: it holds one blank record, whose divisor is 0.
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].div_fact, 0);
  // A folder whose name ends in .coe must not be taken for a coefficient file.
  fs::create_directories(dir + "/sub.coe");
  std::ofstream(dir + "/b.COE", std::ios::binary) << join(coeLines(2));
  std::ofstream(dir + "/a.coe", std::ios::binary) << join(coeLines(1));
  // A damaged file is left out without making the load fail, and c.coe.txt is ignored because its
  // extension is .txt.
  std::ofstream(dir + "/bad.coe", std::ios::binary) << "[note]\r\nx";
  std::ofstream(dir + "/c.coe.txt", std::ios::binary) << join(coeLines(3));
  EXPECT_TRUE(CaricaCoefficienti(dir, table));
  ASSERT_EQ(table.size(), 2u);
  // The records follow the file names, a before b, although b was written first.
  EXPECT_EQ(table[0].id, 1);
  EXPECT_EQ(table[1].id, 2);  // upper-case extension read too

  TabellaCoefficienti = table;
  ASSERT_NE(TrovaCoefficienti(2), nullptr);
  EXPECT_EQ(TrovaCoefficienti(2)->id, 2);
  EXPECT_EQ(TrovaCoefficienti(9), nullptr);
  TabellaCoefficienti.assign(1, Coefficienti{});
  EXPECT_EQ(TrovaCoefficienti(0), nullptr);  // the empty record serves nothing
}

TEST(Coefficients, ProductDataSetLoads) {
  const char* env = std::getenv("KVR_SOURCE_DIR");
  // Without the variable, the repository holding this file.
  const std::string src = env ? env : fs::path(__FILE__).parent_path().parent_path().parent_path().string();
  if (!fs::exists(src + "/data/lng")) GTEST_SKIP() << "no product data set";
  std::vector<Coefficienti> table;
  EXPECT_TRUE(CaricaCoefficienti(src + "/data/lng/", table));
  // A divisor of 0 would mean the blank record of a failed load, or a file that should have been
  // rejected.
  for (const auto& c : table) EXPECT_NE(c.div_fact, 0);
  std::vector<std::string> lines;
  LeggiFileConfig(src + "/data/lng/ConfigScObd.ini", lines);
  EXPECT_FALSE(lines.empty());
  ImpostaVersioniEDefault(lines);
  LeggiCostantiK(lines);
  EXPECT_GE(ModBlck::KLambda, 1);
  EXPECT_LE(ModBlck::KLambda, 10);
}

TEST(ConfigIni, InjectorCombos) {
  // Qt needs an application object before any widget, and the combo boxes below are widgets.
  testApp();
  const auto saved = ModBlck::TabellaIniettori;
  ModelloIniettore a, b, c;
  a.Nome = "Alpha";
  a.Id = 10;
  b.Nome = "Beta";
  b.Id = 11;
  b.TipoGas = 1;
  c.Nome = "Gamma";
  c.Id = 12;
  c.TipoGas = 2;
  ModBlck::TabellaIniettori = {a, b, c};
  const std::string dir = ::testing::TempDir() + "/kvr_combo";
  fs::create_directories(dir);
  std::string diz = "###\r\n#English\r\n";
  // Twenty filler entries put LPG and CNG at the positions where the gas names are looked up.
  // Types 1 and 2 add them to the injector's name, while a model with no gas type keeps its bare
  // name.
  for (int i = 0; i < 20; ++i) diz += "e" + std::to_string(i) + "\r\n";
  diz += "LPG\r\nCNG\r\n";
  std::ofstream(dir + "/d.diz", std::ios::binary) << diz;
  std::ofstream(dir + "/d.con", std::ios::binary) << "0\r\n";
  Dizionario = ClsLingue();
  Dizionario.SetPathDizionario(dir + "/d.diz");
  Dizionario.SetPathAttualeLingua(dir + "/d.con");
  Dizionario.LoadDizionario();

  QComboBox changeover, tuning;
  // An entry already present must disappear when the list is filled. It is added before the signal
  // is connected, so it doesn't count as a click.
  changeover.addItem("old");
  int clicks = 0;
  QObject::connect(&changeover, &QComboBox::currentIndexChanged, [&] { ++clicks; });
  RiempiComboCommutazione(&changeover, &tuning);
  ASSERT_EQ(changeover.count(), 3);
  EXPECT_EQ(changeover.itemText(0), "Alpha");
  EXPECT_EQ(changeover.itemText(1), "Beta - LPG");
  EXPECT_EQ(changeover.itemText(2), "Gamma - CNG");
  ASSERT_EQ(tuning.count(), 3);
  EXPECT_EQ(tuning.itemText(2), "Gamma - CNG");
  EXPECT_EQ(IdTipiIniettore, (std::vector<int32_t>{10, 11, 12}));
  // Adding the first item to an empty combo box normally changes its current index and emits the
  // signal. Zero clicks means the fill keeps it silent, so no handler takes it for a user's
  // choice.
  EXPECT_EQ(clicks, 0);
  RiempiComboCommutazione(nullptr, nullptr);  // pages not built yet
  // Filling again doesn't add the ids a second time: the table still has one for each injector.
  EXPECT_EQ(IdTipiIniettore.size(), 3u);
  ModBlck::TabellaIniettori = saved;
  Dizionario = ClsLingue();
}

// The whole-list check on each product's shipped list and on the damage a
// file meets: it names the first section the program would miss.
TEST(ConfigIni, TheListIsWholeOnlyWithEverySectionTheProgramReads) {
  const char* env = std::getenv("KVR_SOURCE_DIR");
  const std::string src = env ? env : fs::path(__FILE__).parent_path().parent_path().parent_path().string();
  for (const char* f : {"ConfigScObd.ini", "ConfigVantry.ini", "ConfigScale.ini"}) {
    std::vector<std::string> lines;
    ASSERT_TRUE(LeggiFileConfig(src + "/data/lng/" + f, lines)) << f;
    // An empty result means that no section is missing.
    EXPECT_EQ(SezioneMancante(lines), "") << f;
  }
  std::vector<std::string> whole;
  ASSERT_TRUE(LeggiFileConfig(src + "/data/lng/ConfigScObd.ini", whole));
  // Gives the index of a key's line. The key must be in the list, otherwise the index is the
  // list's size and the erasing below would run past the end.
  const auto at = [&](const std::string& key) {
    return static_cast<size_t>(std::find(whole.begin(), whole.end(), key) - whole.begin());
  };
  const auto without = [&](size_t from, size_t count) {
    std::vector<std::string> l = whole;
    l.erase(l.begin() + static_cast<std::ptrdiff_t>(from), l.begin() + static_cast<std::ptrdiff_t>(from + count));
    return l;
  };
  // The end is excluded, so upTo(path + 1) still has the "[Path Default]" line as its last.
  const auto upTo = [&](size_t end) { return std::vector<std::string>(whole.begin(), whole.begin() + end); };
  std::string random;
  // The bytes come from a formula and not from a random generator, so each run checks the same
  // input.
  for (int i = 0; i < 3000; ++i) random += static_cast<char>((i * 7919 + i / 13) & 0xFF);

  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string missing;
  };
  const size_t path = at("[Path Default]");
  // The offsets count from the key's own line: "[Tolleranze]" + 2 removes its second value line,
  // and "[Lambda_03]" + 3 keeps the key and two values, then drops five lines. With no temperature
  // sensor left, the name reported is the bare prefix "[SensTemp_", without a number.
  const Case cases[] = {
      {"nothing", {}, "[VER NEW MKA]"},
      {"random bytes", ModBlck::RigheTesto(random), "[VER NEW MKA]"},
      // The key the last line: its value and every later section are gone.
      {"cut after [Path Default]", upTo(path + 1), "[Path Default]"},
      // Cut after its line end: the value line is empty.
      {"cut after [Path Default] and its line end", [&] { auto l = upTo(path + 1); l.push_back(""); return l; }(),
       "[Path Default]"},
      {"a value line gone, the next key in its place", without(at("[Tolleranze]") + 2, 1), "[Tolleranze]"},
      {"a model cut short", without(at("[Lambda_03]") + 3, 5), "[Lambda_03]"},
      {"no temperature sensor at all", without(at("[SensTemp_00]"), 9), "[SensTemp_"},
      {"a table without its end", without(at("[CfgIndexEND]"), 1), "[CfgIndexEND]"},
  };
  for (const Case& c : cases) EXPECT_EQ(SezioneMancante(c.lines), c.missing) << c.name;
}
