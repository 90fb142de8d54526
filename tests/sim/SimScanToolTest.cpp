// What the scan tool reads of the simulated car: freeze frames of seeded
// codes, negative answers for freeze-frame PIDs it does not hold, the plain
// CAN VIN, block 18 following the slots of block 19, and the gas ECU's own
// PIDs in the fixed slots.
#include <gtest/gtest.h>

#include <array>

#include "SimTestDefs.h"

using namespace simtest;

namespace {

const std::string kMotore("\x00\x00\x07\xE8", 4);

sim::Settings conAuto(std::initializer_list<std::pair<const char*, const char*>> chiavi) {
  sim::Settings s = testSettings();
  for (auto [k, v] : chiavi) s.car[k] = v;
  return s;
}

TEST(SimScanTool, SeededCodesHoldAFreezeFrame) {
  Bench bench(conAuto({{"dtc", "P0420 P0171"}}));
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x02\x02\x00", 3) + kMotore))), "420200" "04200000");
  const std::string giri = dataOf(bench.ask(0x0B, std::string("\x02\x0C\x00", 3) + kMotore));
  ASSERT_EQ(giri.size(), 7u);
  EXPECT_EQ(static_cast<uint8_t>(giri[0]), 0x42);
  // A PID the freeze frame does not hold: negative, never zeros.
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x02\x1F\x00", 3) + kMotore))), "7F0212");
  // Cleared: no freeze frame any more.
  bench.ask(0x0B, std::string("\x04", 1) + kMotore);
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x02\x02\x00", 3) + kMotore))), "420200" "00000000");
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x02\x0C\x00", 3) + kMotore))), "7F0212");
}

TEST(SimScanTool, PlainCanVinByProfileKey) {
  Bench bench(conAuto({{"vin_form", "plain"}, {"vin", "WVWZZZ1JZXW000001"}}));
  const std::string vin = dataOf(bench.ask(0x0B, std::string("\x09\x02", 2) + kMotore));
  EXPECT_EQ(hexOf(vin.substr(0, 3)), "490201");
  EXPECT_EQ(vin.substr(3), "WVWZZZ1JZXW000001");
}

TEST(SimScanTool, Block18FollowsTheSlotsOfBlock19) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(12, 1, 6);
  for (int i = 0; i < 4; ++i) img.setValue(12, 14 + i, static_cast<uint8_t>(kMotore[static_cast<size_t>(i)]));
  img.setBit(2, 2, 0x04, true);
  img.setValue(19, 0, 0x03);
  img.setValue(19, 9, 0x0C);
  bench.wait(0.5);
  EXPECT_GT(img.value(18, 4 * 9 + 3) * 256 + img.value(18, 4 * 9 + 4), 0) << "rpm in slot 9";
  // Slot 9 freed, slot 10 given a PID the car does not know: both cleared.
  img.setValue(19, 9, 0);
  img.setValue(19, 10, 0x0A);
  for (int i = 3; i <= 6; ++i) img.setValue(18, 4 * 10 + i, 0x55);
  bench.wait(0.5);
  for (int i = 3; i <= 6; ++i) {
    EXPECT_EQ(img.value(18, 4 * 9 + i), 0) << i;
    EXPECT_EQ(img.value(18, 4 * 10 + i), 0) << i;
  }
}

TEST(SimScanTool, TheFixedSlotsHoldTheFixedPidsTheBitmapMarks) {
  Bench bench;
  auto& img = bench.ecu.image();
  // The OBD initialisation's write: the slots as it read them (all free,
  // one a program put wrongly in a fixed slot), the car's bitmaps.
  std::string b19(62, '\0');
  b19[0] = 0x05;
  b19[8] = 0x0C;
  b19[20] = '\xBE';  // PIDs 01 03 04 05 06 07
  ASSERT_EQ(static_cast<uint8_t>(bench.ask(0x93, b19)[4]), 0x00);
  std::string letto = dataOf(bench.ask(0x92));
  ASSERT_EQ(letto.size(), 62u);
  EXPECT_EQ(hexOf(letto.substr(0, 9)), "03060700000400010C");
  // A write from an image that never saw them (slots 0 to 7 free) keeps them.
  b19[0] = 0;
  bench.ask(0x93, b19);
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x92)).substr(0, 9)), "03060700000400010C");
  // Two banks: the trims of bank 2 join; a bitmap without PID 03 frees its slot.
  img.setValue(19, 20, 0x9F);  // PIDs 01 04 05 06 07 08
  img.setValue(19, 21, 0x80);  // PID 09
  bench.wait(0.2);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(img.value(19, s), (std::array<int, 8>{0, 6, 7, 8, 9, 4, 0, 1}[static_cast<size_t>(s)])) << s;
  EXPECT_EQ(img.value(19, 8), 0x0C);
}

}  // namespace
