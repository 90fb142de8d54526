// Settings, profiles and seeding from the product's configuration files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SimTestDefs.h"
#include "core/FileCodificati.h"
#include "platform/TextFile.h"

using namespace simtest;

namespace {

// Without KVR_SOURCE_DIR the paths are taken relative to the working directory, so the tests then
// have to run from the source root.
std::string sourceDir() {
  const char* s = std::getenv("KVR_SOURCE_DIR");
  return s ? s : ".";
}

}  // namespace

TEST(SimConfig, ShippedProfilesParse) {
  for (const char* name : {"demo", "bench", "tests", "learning", "idle"}) {
    sim::Settings s;
    std::string why;
    EXPECT_TRUE(s.loadProfile(sourceDir() + "/sim/profiles/" + name, &why)) << name << ": " << why;
  }
  // The result of this second load is not checked, because the loop above has already reported a
  // profile that does not parse.
  sim::Settings t;
  t.loadProfile(sourceDir() + "/sim/profiles/tests");
  EXPECT_TRUE(t.fast);
  EXPECT_FALSE(t.saveAtKeyOff);
}

TEST(SimConfig, BadSettingsAreRefusedWithAReason) {
  sim::Settings s;
  std::string why;
  // The reason has to name the refused key, so that a user can find the bad line.
  EXPECT_FALSE(s.setPair("no_such_key=1", &why));
  EXPECT_NE(why.find("no_such_key"), std::string::npos);
  EXPECT_FALSE(s.setPair("hw=7", &why));
  EXPECT_FALSE(s.setPair("time_scale=0", &why));
  EXPECT_FALSE(s.setPair("line=scrambled", &why));
  EXPECT_TRUE(s.setPair("firing_order=0,2,3,1", &why));
  EXPECT_EQ(s.firingOrder.size(), 4u);
}

TEST(SimConfig, SeedFromTheLpgTemplateFillsBlocksMapAndConfigurationBytes) {
  auto bytes = platform::readFileBytes(sourceDir() + "/data/lng/06 LPG_ZR100-MAPPA.xqn");
  if (!bytes) GTEST_SKIP() << "template not in the data set";
  auto lines = ModBlck::RigheTesto(*bytes);
  Bench bench;
  bench.ecu.seedFromConfigLines(lines);
  auto& img = bench.ecu.image();
  // The template's own frames, read back through the sim's reads.
  auto sectionFrame = [&](const std::string& name) {
    // The bound stops one line early so that lines[i + 1] exists. A missing section gives an empty
    // string, which the size check on blk3 turns into a failure.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == name) return sim::hexToBytes(lines[i + 1]);
    return std::string();
  };
  std::string blk3 = sectionFrame("[BLK_3]");
  ASSERT_GE(blk3.size(), 80u);
  EXPECT_EQ(bench.ask(0x0E), blk3);
  EXPECT_EQ(bench.ask(0x31), sectionFrame("[BLK_5]"));
  // The three request bytes are the offset, low byte first, and the length: 0 and 0x6E = 110 map
  // bytes.
  EXPECT_EQ(bench.ask(0x12, std::string("\x00\x00\x6E", 3)), sectionFrame("[MAP_0]"));
  EXPECT_EQ(img.ram.map, img.flash.map) << "a seed is what the flash holds";
}

TEST(SimConfig, GarbageSeedLinesChangeNothingAndNeverCrash) {
  Bench bench;
  std::string before = bench.ask(0x0E);
  // The values fail in different ways: no hex digits, a lone byte, an empty line, and two bytes
  // for a lock mask of 30.
  bench.ecu.seedFromConfigLines({"[BLK_3]", "ZZZZ", "[MAP_0]", "42", "[TBenz]", "", "[BitBloccaMappa]", "0102"});
  EXPECT_EQ(bench.ask(0x0E), before);
  // Mask byte 1 is expected to be 2, the second byte of the short "0102" line.
  EXPECT_EQ(bench.ecu.image().ram.lockMask[1], 2);
}
