// The engine behind the simulated ECU: live data moves, the changeover
// follows block 2, the counters and faults behave.
#include <gtest/gtest.h>

#include "SimTestDefs.h"

using namespace simtest;

TEST(SimEngine, LiveDataMovesAndShowsAnIdlingEngine) {
  Bench bench;
  std::string a1 = bench.ask(0x0C);
  bench.wait(1.0);
  std::string a2 = bench.ask(0x0C);
  ASSERT_EQ(a1.size(), 101u);
  EXPECT_NE(a1, a2) << "the live block changes with the engine";

  auto& img = bench.ecu.image();
  // Four coils, four cylinders: factor 15 000 000, about 800 rpm.
  int64_t period = img.value(1, 32);
  ASSERT_GT(period, 0);
  double rpm = 15000000.0 / static_cast<double>(period);
  EXPECT_NEAR(rpm, 800, 40);
  EXPECT_TRUE(img.bit(1, 37, 0x01)) << "key on";
  EXPECT_NEAR(static_cast<double>(img.value(1, 33)), 1200, 30) << "gas pressure";
  EXPECT_GT(img.value(1, 12), 1000) << "petrol time of cylinder 4";
  EXPECT_EQ(img.value(1, 8), 0) << "cylinder 8 does not exist";
  EXPECT_EQ(img.value(1, 7), 0) << "on petrol: no gas time";
}

TEST(SimEngine, KeyOffStopsTheEngine) {
  Bench bench;
  EXPECT_EQ(bench.ecu.control("key off", bench.now), "OK key off");
  bench.wait(0.1);
  auto& img = bench.ecu.image();
  EXPECT_EQ(img.value(1, 32), 0);
  EXPECT_FALSE(img.bit(1, 37, 0x01));
  EXPECT_EQ(bench.ask(0x0C).size(), 101u) << "the ECU answers with the key off";
}

TEST(SimEngine, ChangeoverFollowsTheRequestAfterTheDelay) {
  Bench bench;
  bench.wait(1);
  auto& img = bench.ecu.image();
  ASSERT_EQ(bench.ecu.control("set 2:0=3", bench.now), "OK 3");
  bench.wait(0.5);
  EXPECT_EQ(img.value(2, 1), 0) << "still waiting";
  bench.wait(0.6);
  EXPECT_EQ(img.value(2, 1), 3);
  EXPECT_GT(img.value(1, 4), 0) << "cylinder 4 injects gas";
  EXPECT_EQ(img.value(1, 3), 0) << "no cylinder 5";
  bench.ecu.control("set 2:0=0", bench.now);
  bench.wait(0.05);
  EXPECT_EQ(img.value(2, 1), 0);
}

TEST(SimEngine, RefusedChangeoverStaysOnPetrol) {
  Bench bench;
  bench.ecu.addFault("refuse-changeover");
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(3);
  EXPECT_EQ(bench.ecu.image().value(2, 1), 0);
}

TEST(SimEngine, InjectorSlotWrittenTwoBecomesThreeOnGas) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(3, 16, 2);
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1.2);
  EXPECT_EQ(img.value(3, 16), 2) << "not yet 300 ms on gas";
  bench.wait(0.3);
  EXPECT_EQ(img.value(3, 16), 3);
}

TEST(SimEngine, ClosedLoopTrimsSettleOnPetrolBias) {
  sim::Settings s = testSettings();
  s.coolantC = 85;
  Bench bench(s);
  bench.wait(60);
  EXPECT_NEAR(bench.ecu.engine().stft() + bench.ecu.engine().ltft(), 2.0, 0.5);
}

TEST(SimEngine, FaultsAreStoredClearedAndLitOnThePanel) {
  Bench bench;
  auto& img = bench.ecu.image();
  EXPECT_EQ(bench.ecu.control("ecu-fault 3 1 2", bench.now), "OK ecu-fault");
  bench.wait(0.02);
  EXPECT_EQ(img.value(4, 2), 1);
  EXPECT_EQ(img.value(4, 34), 2);
  EXPECT_TRUE(img.bit(1, 37, 0x10));
  EXPECT_EQ((img.value(1, 49) >> 12) & 3, 3) << "lamp 5 on";
  EXPECT_EQ(bench.ask(0x14), sim::answerFrame(0x14, 0));
  bench.wait(0.02);
  EXPECT_EQ(img.value(4, 2), 0);
  EXPECT_FALSE(img.bit(1, 37, 0x10));
}

TEST(SimEngine, GasRunningTimeCountsMinutesIntoHours) {
  sim::Settings s = testSettings();
  s.timeScale = 600;  // ten minutes a second
  Bench bench(s);
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1.1);
  ASSERT_EQ(bench.ecu.image().value(2, 1), 3);
  bench.wait(6.5);  // about 65 minutes of gas
  auto& img = bench.ecu.image();
  EXPECT_EQ(img.value(2, 3), 1);
  EXPECT_EQ(img.value(2, 7), 1);
  EXPECT_GE(img.value(2, 10), 0);
}

TEST(SimEngine, HoldPinsAValueAgainstWritesAndTheModel) {
  Bench bench;
  bench.ecu.addFault("hold 2:1=1");
  bench.wait(0.5);
  EXPECT_EQ(bench.ecu.image().value(2, 1), 1);
  std::string a = bench.ask(0x0D);
  EXPECT_EQ(static_cast<uint8_t>(a[6]), 1);
}

TEST(SimEngine, StateLinesCarryTheFlashCopyAcrossARestart) {
  Bench bench;
  bench.ecu.image().setValue(3, 2, 42);
  bench.ecu.image().ram.map[5] = 99;
  bench.ecu.saveToFlash();
  auto lines = bench.ecu.stateLines();
  Bench again;
  ASSERT_TRUE(again.ecu.loadStateLines(lines));
  EXPECT_EQ(again.ecu.image().value(3, 2), 42);
  EXPECT_EQ(again.ecu.image().ram.map[5], 99);
  EXPECT_EQ(again.ecu.identification(), bench.ecu.identification());
}
