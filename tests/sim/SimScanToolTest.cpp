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

TEST(SimScanTool, TheSlotsHoldWhatTheProgramWrote) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(12, 1, 6);
  for (int i = 0; i < 4; ++i) img.setValue(12, 14 + i, static_cast<uint8_t>(kMotore[static_cast<size_t>(i)]));
  img.setBit(2, 2, 0x04, true);
  // The program fills every slot itself, the fixed ones too: the ECU keeps
  // each as written, through its OBD steps, whatever the bitmap marks.
  std::string b19(62, '\0');
  b19[0] = 0x05;
  b19[7] = 0x01;
  b19[8] = 0x0C;
  b19[20] = '\xBE';  // PIDs 01 03 04 05 06 07
  ASSERT_EQ(static_cast<uint8_t>(bench.ask(0x93, b19)[4]), 0x00);
  bench.wait(0.5);
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x92)).substr(0, 9)), "05000000000000010C");
  b19[0] = 0;
  bench.ask(0x93, b19);
  bench.wait(0.5);
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x92)).substr(0, 9)), "00000000000000010C");
}

}  // namespace
