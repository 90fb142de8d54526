// What the auto-tuning rests on: the calibration mode's gas time, the car's
// own injector dead time, the gas pressure's effect on the mixture and trims
// fast enough for the short waits of the tests' parameter file.
#include <gtest/gtest.h>

#include "SimTestDefs.h"

using namespace simtest;

namespace {

sim::Settings warmFast() {
  sim::Settings s = testSettings();
  s.coolantC = 85;
  s.fastTrims = true;
  s.changeoverDelayMs = 100;
  return s;
}

double totalTrim(Bench& b) { return b.ecu.engine().stft() + b.ecu.engine().ltft(); }

}  // namespace

TEST(SimCalibration, CalibrationModeAddsTheOffsetsToThePetrolTimeAndOnlyThere) {
  Bench bench(warmFast());
  auto& img = bench.ecu.image();
  ASSERT_EQ(bench.ecu.control("set 15:0=700", bench.now), "OK 700");
  ASSERT_EQ(bench.ecu.control("set 2:6=450", bench.now), "OK 450");
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1);
  ASSERT_EQ(img.value(2, 1), 3);
  // Normal running: ratio 1.0 and the dead time, 2:6 left out.
  EXPECT_NEAR(img.value(1, 28), 700, 1) << "correction of cylinder 4 = 15:0 only";
  ASSERT_EQ(bench.ecu.control("set 2:2=2", bench.now), "OK 2");
  bench.wait(0.1);
  EXPECT_NEAR(img.value(1, 28), 1150, 1) << "calibration: petrol time + 15:0 + 2:6";
  EXPECT_NEAR(img.value(1, 4), img.value(1, 12) + 1150, 1);
  // A map ratio far from 1 changes nothing in calibration mode.
  img.ram.map.fill(200);
  bench.wait(0.1);
  EXPECT_NEAR(img.value(1, 28), 1150, 1);
  // Line mode adds the line offset in both modes.
  img.ram.cb[15] |= 0x04;
  bench.ecu.control("set 15:73=100", bench.now);
  bench.wait(0.1);
  EXPECT_NEAR(img.value(1, 28), 1250, 1);
}

TEST(SimCalibration, TheTrueDeadTimeIsTheSeededOneWhatever15_0IsWritten) {
  Bench bench(warmFast());
  auto& img = bench.ecu.image();
  EXPECT_EQ(bench.ecu.engine().trueDeadTime(), 1000);
  bench.ecu.control("set 2:2=2", bench.now);
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1);
  const double tp0 = img.value(1, 12) / (1 + totalTrim(bench) / 100);
  // 15:0 written 0 (as step 2 does in line mode) and 2:6 put where the
  // mixture is right for the car's own injectors: trims at 0.
  bench.ecu.control("set 15:0=0", bench.now);
  const long offset = std::lround(tp0 * 0.15 + 1000);
  bench.ecu.control("set 2:6=" + std::to_string(offset), bench.now);
  bench.wait(0.5);
  EXPECT_EQ(bench.ecu.engine().trueDeadTime(), 1000) << "the car's injectors do not change";
  EXPECT_NEAR(totalTrim(bench), 0, 1.5);
}

TEST(SimCalibration, FastTrimsSettleWithinFiftyMillisecondsAndFollowThePressure) {
  Bench bench(warmFast());
  auto& img = bench.ecu.image();
  bench.wait(1);
  EXPECT_NEAR(totalTrim(bench), 2, 0.5) << "petrol: the bias";
  bench.ecu.control("set 2:2=2", bench.now);
  bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(1);
  // 2:6 = 0 with 15:0 = the dead time: the gas alone is 15 % short, the
  // petrol ECU lengthens its time until it is not.
  EXPECT_NEAR(totalTrim(bench), 15, 1.5);
  const double lean = totalTrim(bench);
  // Lower pressure, less gas per opening: the trims climb further.
  ASSERT_EQ(bench.ecu.control("pressure 1000", bench.now), "OK pressure 1000");
  bench.wait(0.05);
  EXPECT_NEAR(img.value(1, 33), 1000, 25);
  EXPECT_GT(totalTrim(bench), lean + 10) << "settled within 50 ms";
  ASSERT_EQ(bench.ecu.control("pressure -1", bench.now), "OK pressure -1");
  bench.wait(0.05);
  EXPECT_NEAR(totalTrim(bench), lean, 1.5);
  EXPECT_EQ(bench.ecu.control("pressure x", bench.now).rfind("ERR", 0), 0u);
}
