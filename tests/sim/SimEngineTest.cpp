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
  // The value is a period, inversely proportional to the speed: 15000000 / 800 = 18750. The
  // assertion stops the test before a division by zero if the engine stands still.
  ASSERT_GT(period, 0);
  double rpm = 15000000.0 / static_cast<double>(period);
  EXPECT_NEAR(rpm, 800, 40);
  EXPECT_TRUE(img.bit(1, 37, 0x01)) << "key on";
  EXPECT_NEAR(static_cast<double>(img.value(1, 33)), 1200, 30) << "gas pressure";
  // The injection times are stored from the highest cylinder down. Petrol for cylinder n is value
  // 16 - n, so 12 is cylinder 4 and 8 is cylinder 8. Gas is value 8 - n, so 7 is cylinder 1.
  EXPECT_GT(img.value(1, 12), 1000) << "petrol time of cylinder 4";
  EXPECT_EQ(img.value(1, 8), 0) << "cylinder 8 does not exist";
  EXPECT_EQ(img.value(1, 7), 0) << "on petrol: no gas time";
}

TEST(SimEngine, KeyOffStopsTheEngine) {
  Bench bench;
  EXPECT_EQ(bench.ecu.control("key off", bench.now), "OK key off");
  bench.wait(0.1);
  auto& img = bench.ecu.image();
  // A stopped engine is shown as a period of 0, so code that turns the period into rpm must treat
  // 0 apart.
  EXPECT_EQ(img.value(1, 32), 0);
  EXPECT_FALSE(img.bit(1, 37, 0x01));
  EXPECT_EQ(bench.ask(0x0C).size(), 101u) << "the ECU answers with the key off";
}

TEST(SimEngine, ChangeoverFollowsTheRequestAfterTheDelay) {
  Bench bench;
  bench.wait(1);
  auto& img = bench.ecu.image();
  // Value 2:0 is the request and 2:1 the fuel state that the model reaches from it. The state is
  // still 0 after 0.5 s and is 3 after 1.1 s, so the delay ends between the two.
  ASSERT_EQ(bench.ecu.control("set 2:0=3", bench.now), "OK 3");
  bench.wait(0.5);
  EXPECT_EQ(img.value(2, 1), 0) << "still waiting";
  bench.wait(0.6);
  EXPECT_EQ(img.value(2, 1), 3);
  EXPECT_GT(img.value(1, 4), 0) << "cylinder 4 injects gas";
  EXPECT_EQ(img.value(1, 3), 0) << "no cylinder 5";
  // The way back to petrol has no such delay: 50 ms are enough.
  bench.ecu.control("set 2:0=0", bench.now);
  bench.wait(0.05);
  EXPECT_EQ(img.value(2, 1), 0);
}

TEST(SimEngine, RefusedChangeoverStaysOnPetrol) {
  Bench bench;
  bench.ecu.addFault("refuse-changeover");
  bench.ecu.control("set 2:0=3", bench.now);
  // Three seconds are well past the 1.1 s in which an accepted request takes effect, so a state of
  // 0 means refused and not late.
  bench.wait(3);
  EXPECT_EQ(bench.ecu.image().value(2, 1), 0);
}

TEST(SimEngine, InjectorSlotWrittenTwoBecomesThreeOnGas) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(3, 16, 2);
  bench.ecu.control("set 2:0=3", bench.now);
  // The 300 ms count from the changeover, not from the request. At 1.2 s the engine is on gas but
  // not for long enough, and at 1.5 s it is.
  bench.wait(1.2);
  EXPECT_EQ(img.value(3, 16), 2) << "not yet 300 ms on gas";
  bench.wait(0.3);
  EXPECT_EQ(img.value(3, 16), 3);
}

TEST(SimEngine, ClosedLoopTrimsSettleOnPetrolBias) {
  sim::Settings s = testSettings();
  // A warm engine is needed for the closed loop, which is what moves the trims.
  s.coolantC = 85;
  Bench bench(s);
  bench.wait(60);
  // The sum is tested because the correction may move from the short to the long trim while their
  // total stays at the bias.
  EXPECT_NEAR(bench.ecu.engine().stft() + bench.ecu.engine().ltft(), 2.0, 0.5);
}

TEST(SimEngine, FaultsAreStoredClearedAndLitOnThePanel) {
  Bench bench;
  auto& img = bench.ecu.image();
  EXPECT_EQ(bench.ecu.control("ecu-fault 3 1 2", bench.now), "OK ecu-fault");
  // The control command only hands the fault over. The model has to run for a moment before block
  // 4 and the flags in block 1 show it, and again after the clearing request 0x14 further down.
  bench.wait(0.02);
  EXPECT_EQ(img.value(4, 2), 1);
  EXPECT_EQ(img.value(4, 34), 2);
  EXPECT_TRUE(img.bit(1, 37, 0x10));
  // The lamp has two bits, 12 and 13, and 3 means that both are set.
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
  // The changeover has to be over before the gas time is measured, and the check below makes sure
  // of it.
  bench.wait(1.1);
  ASSERT_EQ(bench.ecu.image().value(2, 1), 3);
  // 6.5 s at 600 times the speed are 3900 s, or 65 minutes, so the minutes have run over once into
  // the hour counters.
  bench.wait(6.5);  // about 65 minutes of gas
  auto& img = bench.ecu.image();
  EXPECT_EQ(img.value(2, 3), 1);
  EXPECT_EQ(img.value(2, 7), 1);
  EXPECT_GE(img.value(2, 10), 0);
}

TEST(SimEngine, HoldPinsAValueAgainstWritesAndTheModel) {
  Bench bench;
  // The model would keep 2:1 at 0 here, since no changeover was requested. The held 1 has to show
  // both in the memory and in the ECU's answer, where index 5 is value 0 and index 6 is value 1.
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
  // The state lines carry the flash copy, so without this save the two changes above would not be
  // in them.
  bench.ecu.saveToFlash();
  auto lines = bench.ecu.stateLines();
  Bench again;
  // A second bench stands for the restart. The values are read from its working memory, so loading
  // must fill that as well as the flash copy.
  ASSERT_TRUE(again.ecu.loadStateLines(lines));
  EXPECT_EQ(again.ecu.image().value(3, 2), 42);
  EXPECT_EQ(again.ecu.image().ram.map[5], 99);
  EXPECT_EQ(again.ecu.identification(), bench.ecu.identification());
}

TEST(SimEngine, ObdAdaptationBringsTheGasTrimsToThePetrolTrims) {
  sim::Settings s = testSettings();
  s.coolantC = 85;
  Bench bench(s);
  auto& img = bench.ecu.image();
  // The OBD link to the CAN car, adaptation on.
  img.setValue(12, 1, 6);
  const uint8_t header[4] = {0x00, 0x00, 0x07, 0xE8};
  // The four header bytes go into block 12 one to a value, from 14 to 17.
  for (int i = 0; i < 4; ++i) img.setValue(12, 14 + i, header[i]);
  img.setValue(2, 2, 0x04 | 0x08);
  img.setValue(9, 31, 40);   // adaptation temperature
  img.setValue(3, 49, 30);   // largest correction
  img.setValue(3, 51, 1);    // dead band
  img.ram.cb[12] = 2;        // seconds in a cell per sample
  // This time on petrol has to come first: the correction compares gas trims with a petrol sample,
  // and the sample for the idle cell is taken now.
  bench.wait(10);
  // The OBD tables have 8 columns to a row, so the idle cell is 4 x 8 + 0 = 32.
  const size_t cell = 4 * 8 + 0;  // idle: load row 4, rpm column 0
  EXPECT_NEAR(static_cast<int8_t>(img.ram.obd[sim::TBenz][cell]), 2, 1) << "petrol sample = petrol bias";
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(60);
  // An uncalibrated car runs about 15 % lean on gas: the correction makes up
  // most of it.
  EXPECT_GT(static_cast<int8_t>(img.ram.obd[sim::TRisult][cell]), 8);
  EXPECT_NEAR(bench.ecu.engine().stft() + bench.ecu.engine().ltft(), 2, 3) << "gas trims back near the petrol trims";
  EXPECT_GT(img.ram.obd[sim::TIsto][cell], 10);
  EXPECT_EQ(bench.ask(0x20).size(), 127u);
}

TEST(SimEngine, AdaptiveMapSamplesAndCorrectsUnlockedCellsOnly) {
  sim::Settings s = testSettings();
  s.coolantC = 85;
  Bench bench(s);
  auto& img = bench.ecu.image();
  img.setValue(2, 5, 0x04);  // map adaptation on
  img.setValue(2, 2, 0x20);  // and running
  img.setValue(9, 31, 40);
  img.setValue(3, 49, 30);
  img.setValue(3, 51, 1);
  // One limit for each of the 15 table rows, in values 30 to 44 of block 14.
  for (int r = 0; r < 15; ++r) img.setValue(14, 30 + r, 2);  // at most 2 % a step
  img.ram.cb[12] = 1;
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(2);
  // Idle: load row 4, column 800 / 256 - 2 = 1.
  const size_t cell = 4 * 16 + 1;
  bench.wait(6);
  EXPECT_EQ(img.value(1, 52) & 0x0F, 0x0F) << "warm, steady, same cell, closed loop";
  int8_t first = static_cast<int8_t>(img.ram.ext[sim::TRisultExt][cell]);
  EXPECT_EQ(first, 0) << "no petrol sample yet: nothing to compare";
  EXPECT_NE(img.ram.ext[sim::TGasExt][cell], 0);

  // The petrol sample is planted by hand, because the engine is already on gas and would not take
  // one itself.
  img.ram.ext[sim::TBenzExt][cell] = 2;
  bench.wait(3);
  int8_t corrected = static_cast<int8_t>(img.ram.ext[sim::TRisultExt][cell]);
  EXPECT_GT(corrected, 0);
  // Three seconds allow at most three steps, and 3 x 2 % = 6.
  EXPECT_LE(corrected, 6) << "steps of at most 2 %, one a second";
  EXPECT_EQ(corrected % 2, 0) << "each step cut to the row's limit";

  // Locks cell 65, which is bit 1 of mask byte 8. The five seconds that follow would leave time
  // for several more steps if the lock were ignored.
  img.ram.lockMask[cell / 8] |= static_cast<uint8_t>(1 << (cell % 8));
  bench.wait(5);
  EXPECT_EQ(static_cast<int8_t>(img.ram.ext[sim::TRisultExt][cell]), corrected) << "a locked cell keeps its value";
}

TEST(SimEngine, InjectorHeatingBitStaysClearWhileHeatingIsOff) {
  Bench bench;
  auto& img = bench.ecu.image();
  EXPECT_EQ(bench.ecu.control("temp 5", bench.now).rfind("OK", 0), 0u);
  EXPECT_EQ(bench.ecu.control("set 15:71=127", bench.now).rfind("OK", 0), 0u);
  // Heating belongs to the time just after key on, so the key is cycled with the engine already
  // set cold.
  EXPECT_EQ(bench.ecu.control("key off", bench.now).rfind("OK", 0), 0u);
  EXPECT_EQ(bench.ecu.control("key on", bench.now).rfind("OK", 0), 0u);
  bench.wait(0.2);
  EXPECT_FALSE(img.bit(1, 37, 0x80)) << "heating off: never heats";
  // The key is not cycled again: changing the setting is enough, as long as it happens shortly
  // after key on.
  EXPECT_EQ(bench.ecu.control("set 15:71=30", bench.now).rfind("OK", 0), 0u);
  bench.wait(0.2);
  EXPECT_TRUE(img.bit(1, 37, 0x80)) << "cold engine just after key on: heating";
}
