// The control channel's commands on the working memory (get/set, cb, map,
// axis, table, dump-ram) with a fake clock, and the RAM dump read back with
// the programs' own configuration-file readers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "SimTestDefs.h"
#include "core/FileCodificati.h"
#include "ecu/ModBlckImmagine.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/TextFile.h"

using namespace simtest;
namespace fs = std::filesystem;

namespace {


// One command and what it must answer. The cases of a list are a script for one bench, so their
// order matters.
struct Case {
  std::string command;
  std::string answer;  // exact answer, or its start when it ends with '*'
};

// Runs the cases in order on the bench it is given and reports a mismatch with EXPECT, so that one
// wrong answer does not hide those after it. Memory changed by one case is seen by the next ones.
void expectAnswers(Bench& bench, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const std::string got = bench.ecu.control(c.command, bench.now);
    std::string want = c.answer;
    // A trailing star asks for a match of the start alone, so an expected answer that really ends
    // in a star cannot be written as a case. An answer shorter than the wanted start fails the
    // comparison without throwing, since substr from position 0 clamps its length.
    if (!want.empty() && want.back() == '*') {
      want.pop_back();
      EXPECT_EQ(got.substr(0, want.size()), want) << c.command << " -> " << got;
    } else {
      EXPECT_EQ(got, want) << c.command;
    }
  }
}

// Counts bytes, not characters: hexRun(120, "00") gives 240 hex digits.
std::string hexRun(size_t n, const char* pair) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += pair;
  return s;
}

}  // namespace

TEST(SimControl, CommandsOnTheWorkingMemoryAndTheirAnswers) {
  Bench bench;
  // All these cases share one memory. A read after a row of refused writes shows that a refusal
  // changes nothing: 3:2 still reads 33 after 256, -1 and abc were turned down. The limits come
  // from type times multiplier, so a UW x 100 ends at 65535 x 100 = 6553500. The axis errors
  // likewise quote the neighbours that the vector holds at that moment, 20 and 30 around point 5.
  expectAnswers(bench, {
      // Block values: engineering values, range by type and multiplier.
      {"get 3:0", "OK 4"},
      {"set 3:2=33", "OK 33"},
      {"get 3:2", "OK 33"},
      {"set 6:1=2500", "OK 2500"},  // UW x 100
      {"set 6:1=6553500", "OK 6553500"},
      {"set 6:1=6553600", "ERR 6553600 out of range for 6:1 (UW x 100: 0 to 6553500)"},
      {"set 2:6=-5", "OK -5"},       // SW
      {"set 3:2=256", "ERR 256 out of range for 3:2 (UB x 1: 0 to 255)"},
      {"set 3:2=-1", "ERR -1 out of range for 3:2 (UB x 1: 0 to 255)"},
      {"set 3:2=abc", "ERR 'abc' is not a whole number"},
      {"set 3:2", "ERR set B:V=X [hold]"},
      {"set 3:2=1 keep", "ERR set B:V=X [hold]"},
      {"get 22:0", "ERR no block 22 (0 to 21)"},
      {"get -1:0", "ERR no block -1 (0 to 21)"},
      {"get 2:12", "ERR block 2 has no value 12 (0 to 11)"},
      {"get 2", "ERR '2' is not B:V (block and value numbers, e.g. 2:0)"},
      {"get", "ERR get B:V"},
      {"get 3:2", "OK 33"},
      // Configuration bytes.
      {"cb 15", "OK 0"},
      {"cb 15=4", "OK 4"},
      {"cb 15", "OK 4"},
      {"cb 0x0F", "OK 4"},
      {"cb 16", "ERR no configuration byte 16 (0 to 15)"},
      {"cb 3=256", "ERR 256 out of range for a configuration byte (0 to 255)"},
      {"cb 3=x", "ERR 'x' is not a whole number"},
      {"cb", "ERR cb N or cb N=X (N 0 to 15)"},
      // Map cells, row (injection time) then column (rpm).
      {"map 5,10", "OK 128"},
      {"map 5,10=77", "OK 77"},
      {"map 5,10", "OK 77"},
      {"map 22,23=200", "OK 200"},
      {"map 23,0", "ERR no map row 23 (0 to 22)"},
      {"map 0,24=1", "ERR no map column 24 (0 to 23)"},
      {"map 0,0=300", "ERR 300 out of range for a map cell (0 to 255)"},
      {"map 5", "ERR map R,C or map R,C=X (row 0 to 22, column 0 to 23)"},
      // The same in the get/set form.
      {"set map 6,7=91", "OK 91"},
      {"get map 6,7", "OK 91"},
      {"set cb 14=3", "OK 3"},
      {"get cb 14", "OK 3"},
      {"get map 6,7=1", "ERR get map takes no =X"},
      {"set cb 14", "ERR set cb needs =X"},
      // Axis points, in vector entries (64 rpm, 0.128 ms).
      {"axis rpm 0", "OK 0"},
      {"axis rpm 5", "OK 25"},
      {"axis rpm 23", "OK 115"},
      {"axis tinj 22", "OK 132"},
      {"axis rpm 5=27", "OK 27"},
      {"axis rpm 5", "OK 27"},
      {"axis rpm 4", "OK 20"},
      {"axis rpm 6", "OK 30"},
      {"axis rpm 5=30", "ERR rpm axis point 5 must be below point 6 (30)"},
      {"axis rpm 5=20", "ERR rpm axis point 5 must be above point 4 (20)"},
      {"axis rpm 0=1", "ERR rpm axis point 0 is always 0"},
      {"axis rpm 23=128", "ERR 128 out of range for an rpm axis point 23 (0 to 127), in steps of 64 rpm"},
      {"axis rpm 23=127", "OK 127"},
      {"axis tinj 23", "ERR no tinj axis point 23 (0 to 22)"},
      {"axis rpm 24", "ERR no rpm axis point 24 (0 to 23)"},
      {"axis speed 1", "ERR axis rpm|tinj K or axis rpm|tinj K=X"},
      // Whole tables in hex.
      {"table TRisult", "OK " + hexRun(120, "00")},
      {"table lock-mask=01 02", "ERR table lock-mask takes 30 bytes, got 2"},
      {"table lock-mask=0G", "ERR the data of table lock-mask is not hex"},
      {"table nothing", "ERR no table 'nothing' (map cb rpm-vector tinj-vector TBenz TGas TIsto TRisult TGasExt "
                        "TBenzExt TIstoExt TRisultExt lock-mask)"},
      {"table", "ERR table NAME or table NAME=HEX*"},
      {"dump-ram", "ERR dump-ram FILE"},
      {"dump-ram /nonexistent-folder/ram.cqn", "ERR cannot write /nonexistent-folder/ram.cqn"},
      // Other commands keep their answers and give reasons too.
      {"key sideways", "ERR key on|off"},
      {"load 120", "ERR load 120 out of range (0 to 100 %, or -1 for the model's own)"},
      {"rpm fast", "ERR rpm N (a number)"},
      {"status now", "ERR status takes no argument"},
      {"unplug", "ERR unplug belongs to the ecusim program, not the core"},
      {"frobnicate", "ERR unknown command frobnicate (help lists them)"},
      {"help", "OK key engine*"},
  });
}

TEST(SimControl, SettingsReachTheEcuReadsAndOnlyTheRam) {
  Bench bench;
  // The four writes go to different areas of the memory (map, configuration bytes, a table and a
  // vector), and each is then read back through the ECU request that serves it.
  ASSERT_EQ(bench.ecu.control("map 5,10=77", bench.now), "OK 77");
  ASSERT_EQ(bench.ecu.control("cb 11=9", bench.now), "OK 9");
  ASSERT_EQ(bench.ecu.control("table TGas=" + hexRun(120, "FE"), bench.now), "OK TGas 120 bytes");
  ASSERT_EQ(bench.ecu.control("axis tinj 1=4", bench.now), "OK 4");
  // Map byte 10 x 23 + 5 = 235 lies in piece 2 (220 to 329) at 15.
  std::string piece2 = bench.ask(0x12, std::string("\xDC\x00\x6E", 3));
  // A read answer is 5 header bytes, the data and a closing XOR byte: 5 + 110 + 1 = 116. The data
  // therefore starts at index 5 in the checks below.
  ASSERT_EQ(piece2.size(), 116u);
  EXPECT_EQ(static_cast<uint8_t>(piece2[5 + 15]), 77);
  EXPECT_EQ(static_cast<uint8_t>(bench.ask(0x31)[5 + 11]), 9);
  std::string tgas = bench.ask(0x1C);
  // A table answer has one more byte before its 120 cells, 5 + 1 + 120 + 1 = 127, so cell 0 sits
  // at index 6 and not at 5.
  ASSERT_EQ(tgas.size(), 127u);
  EXPECT_EQ(static_cast<uint8_t>(tgas[6]), 0xFE);
  std::string tinj = bench.ask(0x4E, std::string("\x00\x00\x5A", 3));
  // 0x5A asks for 90 of the vector's 180 entries, and 5 + 90 + 1 = 96.
  ASSERT_EQ(tinj.size(), 96u);
  EXPECT_EQ(static_cast<uint8_t>(tinj[5 + 3]), 0) << "entries 0 to 3 now column 0";
  // Moving point 1 from 6 to 4 rewrites the entries between the two positions: 4 and 5 go from
  // column 0 to column 1, while 12, where column 2 starts, is not touched.
  EXPECT_EQ(static_cast<uint8_t>(tinj[5 + 4]), 1);
  EXPECT_EQ(static_cast<uint8_t>(tinj[5 + 12]), 2) << "point 2 stays at 12";
  // The flash copy keeps what it had until a save: a power cycle undoes it.
  bench.ecu.control("power-cycle", bench.now);
  // 128 and 6 are the values from before the writes above, so the power cycle has reloaded both
  // the map and the vector.
  EXPECT_EQ(bench.ecu.control("map 5,10", bench.now), "OK 128");
  EXPECT_EQ(bench.ecu.control("axis tinj 1", bench.now), "OK 6");
}

// An axis point is not stored as such. It is the index of the first vector entry that holds its
// column number, so the axis commands can work only on a vector that starts at 0 and climbs in
// steps of one.
TEST(SimControl, AxisOfAVectorThatIsNoStaircaseIsRefusedWithTheEntry) {
  Bench bench;
  std::string vec = hexRun(128, "00");
  // An entry takes two hex digits, so entry 7 begins at character 14. The jump from 0 to 2 skips
  // column 1 and breaks the staircase.
  vec.replace(2 * 7, 2, "02");
  ASSERT_EQ(bench.ecu.control("table rpm-vector=" + vec, bench.now), "OK rpm-vector 128 bytes");
  EXPECT_EQ(bench.ecu.control("axis rpm 1", bench.now), "ERR the rpm vector is no staircase: entry 7 holds 2 after 0");
  // A staircase that stops early reads its points, but none past them.
  vec = hexRun(64, "00") + hexRun(64, "01");
  // rfind with position 0 can match at the very start alone, which makes it a test for an answer
  // that begins with OK.
  ASSERT_EQ(bench.ecu.control("table rpm-vector=" + vec, bench.now).rfind("OK", 0), 0u);
  // With 64 zeros before the ones, column 1 starts at entry 64.
  EXPECT_EQ(bench.ecu.control("axis rpm 1", bench.now), "OK 64");
  EXPECT_EQ(bench.ecu.control("axis rpm 2", bench.now), "ERR the rpm vector reaches only axis point 1");
  // Point 1 can be read in this vector but not moved: the write is refused with the same reason as
  // a read past the last step.
  EXPECT_EQ(bench.ecu.control("axis rpm 1=60", bench.now), "ERR the rpm vector reaches only axis point 1");
}

TEST(SimControl, RamDumpLoadsWithTheProgramsReaders) {
  TempDir dir;
  const std::string path = (dir.path / "ram.cqn").string();
  Bench bench;
  // Fills the programs' shared block table, which has to be there before their reader is asked for
  // block values further down. Its 22 entries match the blocks 0 to 21 that the control channel
  // accepts.
  ModBlck::CaricaDefinizioniBlocchiDaRighe(defsLines());
  ASSERT_EQ(ModBlck::BlocchiEcu.size(), 22u);

  // The changes are made before the dump and picked to show a wrong layout: the last map cell, a
  // negative word, the last configuration byte and the last point of the injection time axis.
  for (const char* c : {"map 5,10=77", "map 22,23=201", "set 2:6=-40", "set 15:0=1234", "cb 15=8", "axis rpm 5=27",
                        "axis tinj 22=170"})
    ASSERT_EQ(bench.ecu.control(c, bench.now).rfind("OK", 0), 0u) << c;
  // The mark sits in the last byte of the table, here and in TBenz below, so a dump that is cut
  // short or shifted cannot pass.
  ASSERT_EQ(bench.ecu.control("table TRisultExt=" + hexRun(239, "00") + "05", bench.now).rfind("OK", 0), 0u);
  ASSERT_EQ(bench.ecu.control("table TBenz=" + hexRun(119, "00") + "FD", bench.now).rfind("OK", 0), 0u);
  ASSERT_EQ(bench.ecu.control("dump-ram " + path, bench.now), "OK " + path);

  const std::vector<std::string> lines = ModBlck::LeggiFileTesto(path);
  // A section is a heading line and a value line. [INFO] and [NOTE] take the first 4 lines and the
  // 41 data sections take 82, so at least 86 are needed.
  ASSERT_GE(lines.size(), 4u + 2 * 41);
  EXPECT_EQ(lines[0], "[INFO]");
  EXPECT_EQ(lines[2], "[NOTE]");
  EXPECT_EQ(ModMain::LeggiSezioni(lines).size(), 2u + 41) << "[INFO], [NOTE] and the 41 sections of the online save";

  // The map, with the programs' map reader.
  ModBlck::MappaGas mappa{};
  std::vector<int32_t> retta;
  ASSERT_TRUE(ModMain::LeggiMappeDaFile(path, mappa, retta));
  // The reader gives the map as row then column, although the ECU memory runs down the columns.
  // Cell 5,10 is byte 235 there, and a reader that mixed up the two orders would find the 77
  // elsewhere.
  EXPECT_EQ(mappa[5][10], 77);
  EXPECT_EQ(mappa[22][23], 201);
  EXPECT_EQ(mappa[0][0], 128);

  // Block values, decoded by the programs' codec.
  int32_t v = 0;
  // -40 comes back only if the two bytes of the word are joined in the right order and read as
  // signed.
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(2, path, "[BLK_2]", 6, v));
  EXPECT_EQ(v, -40);
  // The section number is not the block number: block 15 is kept in [BLK_6].
  ASSERT_TRUE(ModMain::LeggiSezioneInBlocco(15, path, "[BLK_6]", 0, v));
  EXPECT_EQ(v, 1234);

  // Configuration bytes, vectors (and the axes the programs derive), tables.
  std::string line;
  ASSERT_TRUE(ModMain::LeggiValoreSezione(path, "[BLK_5]", line));
  // The section holds the whole answer frame: 5 header bytes, the 16 configuration bytes and the
  // XOR byte make 22.
  ASSERT_EQ(sim::hexToBytes(line).size(), 22u);
  EXPECT_EQ(static_cast<uint8_t>(sim::hexToBytes(line)[5 + 15]), 8);
  std::array<uint8_t, 128> vRpm{};
  std::array<uint8_t, 180> vTinj{};
  // Takes the data out of a framed section by dropping the 5 header bytes and the closing XOR
  // byte. A frame with no data gives an empty string, which the size checks below then report.
  auto piece = [&](const char* name) {
    std::string l;
    EXPECT_TRUE(ModMain::LeggiValoreSezione(path, name, l)) << name;
    std::string f = sim::hexToBytes(l);
    return f.size() > 6 ? f.substr(5, f.size() - 6) : std::string();
  };
  // The vectors are stored in two pieces each, and these must be joined in order, because an
  // entry's position is what gives it its meaning.
  std::string rpm = piece("[VET_RPM_0]") + piece("[VET_RPM_1]");
  std::string tinj = piece("[VET_TINJ_0]") + piece("[VET_TINJ_1]");
  // These sizes must be asserted before the copies: the target arrays are fixed at 128 and 180
  // bytes, and std::copy would write past them if a piece came out too long.
  ASSERT_EQ(rpm.size(), 128u);
  ASSERT_EQ(tinj.size(), 180u);
  std::copy(rpm.begin(), rpm.end(), vRpm.begin());
  std::copy(tinj.begin(), tinj.end(), vTinj.begin());
  std::array<uint8_t, ModBlck::kColonneMappa> asseRpm{};
  std::array<uint8_t, ModBlck::kRigheMappa> asseTInj{};
  // The programs work out the axis points from the vectors on their own and refuse vectors that do
  // not give them.
  ASSERT_TRUE(ModBlck::VerificaAssi(vRpm, vTinj, asseRpm, asseTInj, true));
  // Two separate derivations are compared for the 24 rpm points: the programs' one from the dumped
  // file and the simulator's one from its memory.
  for (int k = 0; k < 24; ++k)
    EXPECT_EQ("OK " + std::to_string(asseRpm[static_cast<size_t>(k)]),
              bench.ecu.control("axis rpm " + std::to_string(k), bench.now)) << "rpm point " << k;
  EXPECT_EQ(asseRpm[5], 27);
  EXPECT_EQ(asseTInj[22], 170);
  ASSERT_TRUE(ModMain::LeggiValoreSezione(path, "[TRisultExt]", line));
  // The extended table is stored as bare hex with no frame around it, so the line is compared
  // whole. [TBenz] below is framed and goes through piece.
  EXPECT_EQ(line, hexRun(239, "00") + "05");
  std::string tbenz = piece("[TBenz]");
  ASSERT_EQ(tbenz.size(), 121u) << "one leading byte, then the 120 cells";
  // Cell 119 is at index 120 because of the leading byte.
  EXPECT_EQ(static_cast<uint8_t>(tbenz[120]), 0xFD);

  // The whole file passes the programs' load preparation.
  ModMain::PianoCaricamento piano = ModMain::PreparaCaricamento(lines, path, true);
  EXPECT_TRUE(piano.valido) << piano.motivo;

  // The flash copy is not what was dumped: the state file still holds the
  // map of before.
  const auto sections = ModMain::LeggiSezioni(bench.ecu.stateLines());
  // Cell 5,10 is map byte 235 and [MAP_2] covers 220 to 329, so this is a section that the 77 must
  // have changed in the dump. The state lines are written from the flash copy, where the cell
  // still has its old value.
  EXPECT_NE(sections.at("[MAP_2]"), ModMain::LeggiSezioni(lines).at("[MAP_2]"));
}

TEST(SimControl, OneCellOfATableAndOneLockBit) {
  Bench bench;
  // Cells are signed bytes that may be entered in either form, hence the accepted range of -128 to
  // 255: 200 is stored as 0xC8 and reads back as 200 - 256 = -56. The normal tables have cells 0
  // to 119 and the extended ones 0 to 239, and the lock bits are numbered like the extended cells.
  expectAnswers(bench, {
      {"cell TRisult 9=-3", "OK -3"},
      {"cell TRisult 9", "OK -3"},
      {"cell TBenz 119=200", "OK -56"},
      {"cell TRisult 120=1", "ERR cell 120 outside TRisult"},
      {"cell TRisult 1=300", "ERR cell value -128..255"},
      {"cell Nothing 1", "ERR no table*"},
      {"cell TGasExt 239=7", "OK 7"},
      {"lock 17 on", "OK on"},
      {"lock 17", "OK on"},
      {"lock 16", "OK off"},
      {"lock 17 off", "OK off"},
      {"lock 240 on", "ERR lock K*"},
  });
  // The ECU answers what the commands set.
  const std::string t = bench.ask(0x20);
  ASSERT_EQ(t.size(), 127u);
  // Cell 9 comes after 5 header bytes and the leading byte. Its -3 travels as 256 - 3 = 0xFD.
  EXPECT_EQ(static_cast<uint8_t>(t[6 + 9]), 0xFD);
  bench.ecu.control("lock 9 on", bench.now);
  const std::string m = bench.ask(0x85);
  ASSERT_GE(m.size(), 7u);
  // Lock bits are packed eight to a byte from the lowest bit up: 9 is bit 1 of byte 1, which gives
  // 0x02. Lock 17 was switched off again above, so it plays no part here.
  EXPECT_EQ(static_cast<uint8_t>(m[5 + 1]), 0x02);
}
