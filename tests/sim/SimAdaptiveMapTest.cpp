// The adaptive map's three switches in the simulated ECU: which of 2:2[0x20]
// (adaptation running), 2:5[0x04] (map enabled) and 2:5[0x10] (monitor)
// sample, learn and apply, and the petrol samples' lock 2:5[0x08].
#include <gtest/gtest.h>

#include "SimTestDefs.h"

using namespace simtest;

namespace {

constexpr size_t kCellaMinimo = 4 * 16 + 1;  // idle: load row 4, column 800 / 256 - 2

// A warm engine with the map's parameters set; gas or petrol by `gas`.
void Prepara(Bench& bench, int v2, int v5, bool gas) {
  auto& img = bench.ecu.image();
  img.setValue(2, 2, v2);
  img.setValue(2, 5, v5);
  img.setValue(9, 31, 40);
  img.setValue(3, 49, 30);
  img.setValue(3, 51, 1);
  for (int r = 0; r < 15; ++r) img.setValue(14, 30 + r, 2);
  img.ram.cb[12] = 1;
  if (gas) bench.ecu.control("set 2:0=3", bench.now);
  bench.wait(2);
}

sim::Settings Caldo() {
  sim::Settings s = testSettings();
  s.coolantC = 85;
  return s;
}

TEST(SimAdaptiveMap, EachCombinationOfTheThreeBitsSamplesLearnsAndAppliesByOneRule) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool t = bits & 1, a = bits & 2, m = bits & 4;
    const int v2 = t ? 0x20 : 0, v5 = (a ? 0x04 : 0) | (m ? 0x10 : 0);
    SCOPED_TRACE(testing::Message() << "2:2[0x20] " << t << " 2:5[0x04] " << a << " 2:5[0x10] " << m);

    Bench bench(Caldo());
    auto& img = bench.ecu.image();
    Prepara(bench, v2, v5, true);
    img.ram.ext[sim::TBenzExt][kCellaMinimo] = 2;  // a petrol sample far from the lean gas trims
    bench.wait(8);
    EXPECT_EQ(img.ram.ext[sim::TIstoExt][kCellaMinimo] > 0, a || m) << "sampling";
    EXPECT_EQ(static_cast<int8_t>(img.ram.ext[sim::TRisultExt][kCellaMinimo]) != 0, t && a) << "learning";

    // Applying: two engines alike but for the locked cell's result.
    int tempi[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      Bench b(Caldo());
      auto& im = b.ecu.image();
      im.ram.lockMask[kCellaMinimo / 8] |= static_cast<uint8_t>(1 << (kCellaMinimo % 8));
      im.ram.ext[sim::TRisultExt][kCellaMinimo] = static_cast<uint8_t>(i == 0 ? 0 : 20);
      Prepara(b, v2, v5, true);
      b.wait(3);
      EXPECT_EQ(static_cast<int8_t>(im.ram.ext[sim::TRisultExt][kCellaMinimo]), i == 0 ? 0 : 20) << "locked";
      tempi[i] = im.value(1, 7);
    }
    EXPECT_EQ(tempi[1] > tempi[0], a) << "applying: " << tempi[0] << " " << tempi[1];
    if (!a) {
      EXPECT_EQ(tempi[1], tempi[0]);
    }
  }
}

TEST(SimAdaptiveMap, PetrolSamplesFollowTheirLock) {
  for (const bool bloccati : {false, true}) {
    Bench bench(Caldo());
    auto& img = bench.ecu.image();
    Prepara(bench, 0x20, 0x04 | (bloccati ? 0x08 : 0), false);
    bench.wait(8);
    EXPECT_GT(img.ram.ext[sim::TIstoExt][kCellaMinimo], 0) << bloccati;
    EXPECT_EQ(img.ram.ext[sim::TBenzExt][kCellaMinimo] != 0, !bloccati) << bloccati;
    EXPECT_EQ(img.ram.ext[sim::TGasExt][kCellaMinimo], 0) << "on petrol";
  }
}

}  // namespace
