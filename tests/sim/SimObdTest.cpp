// The car behind the OBD pass-through command and the gas ECU's OBD link.
#include <gtest/gtest.h>

#include "SimTestDefs.h"

using namespace simtest;

namespace {

// The explicit length of 4 matters: these identifiers begin with zero bytes, and a string built
// from the bare literal would stop at the first one and come out empty. The tests append them to a
// request's payload to say which control unit should answer.
const std::string kEngine("\x00\x00\x07\xE8", 4);
const std::string kGearbox("\x00\x00\x07\xE9", 4);

}  // namespace

TEST(SimObd, ProtocolSetUpFindsTheCarOnItsCodeOnly) {
  Bench bench;
  std::string a = bench.ask(0x0B, std::string("\x00\x04\x06\x02", 4), 400);
  // The two literals join into 24 digits: the request's 00 04 06, then 01, then the identifiers
  // 000007E8 and 000007E9, the same bytes as kEngine and kGearbox.
  EXPECT_EQ(hexOf(dataOf(a)), "0004060100000" "7E8000007E9");
  EXPECT_GE(a.size(), 9u);
  // With 05 01 in place of 06 02 the ECU still answers, but with 00 FF FF 00 and no identifiers,
  // so a failed search is an ordinary answer and not silence.
  std::string none = bench.ask(0x0B, std::string("\x00\x04\x05\x01", 4), 600);
  EXPECT_EQ(hexOf(dataOf(none)), "00FFFF00");
}

TEST(SimObd, ServiceOneAnswersFromTheEngine) {
  Bench bench;
  std::string a = dataOf(bench.ask(0x0B, std::string("\x01\x0C", 2) + kEngine));
  // Reply service 0x41, the PID and four value bytes. The speed takes up the first two of the
  // four.
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(static_cast<uint8_t>(a[0]), 0x41);
  EXPECT_EQ(static_cast<uint8_t>(a[1]), 0x0C);
  // High byte first, in quarters of a revolution: 0x0C80 is 3200, which gives 800 rpm. The casts
  // keep a byte such as 0x80 from turning negative where char is signed.
  double rpm = (static_cast<uint8_t>(a[2]) * 256 + static_cast<uint8_t>(a[3])) / 4.0;
  EXPECT_NEAR(rpm, 800, 40);
  // PID 00: bitmap of 01..20 with PID 06 supported and a higher range.
  std::string map = dataOf(bench.ask(0x0B, std::string("\x01\x00", 2) + kEngine));
  ASSERT_EQ(map.size(), 6u);
  // The bitmap starts at map[2] with PID 01 in the top bit, so PID 06 is 0x80 shifted right by
  // five, 0x04. PID 20 is the last of the 32 bits, 0x01 of map[5].
  EXPECT_TRUE(static_cast<uint8_t>(map[2]) & 0x04) << "PID 06";
  EXPECT_TRUE(static_cast<uint8_t>(map[5]) & 0x01) << "PID 20";
  // A negative answer is 7F, the refused service and a reason. Reason 12 stands for an unsupported
  // PID here, while an identifier no unit owns gives 00 FF FF further down.
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x01\x0A", 2) + kEngine))), "7F0112");
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x01\x06", 2) + kGearbox))), "7F0112")
      << "the gearbox has no PID 06";
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x01\x0C\x01\x02\x03\x04", 6)))), "00FFFF");
}

TEST(SimObd, TroubleCodesFreezeFrameAndClear) {
  Bench bench;
  EXPECT_EQ(bench.ecu.control("car dtc add P0171", bench.now), "OK car dtc");
  // P0171 travels as the two bytes 01 71. The answer has room for three codes, and the two unused
  // places stay zero.
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x03", 1) + kEngine))), "43017100000000");
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x02\x02\x00", 3) + kEngine))), "420200" "01710000");
  std::string pid1 = dataOf(bench.ask(0x0B, std::string("\x01\x01", 2) + kEngine));
  // 0x81 is the lamp bit 0x80 plus a count of one in the low seven bits.
  EXPECT_EQ(static_cast<uint8_t>(pid1[2]), 0x81) << "MIL on, one code";
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x04", 1) + kEngine))), "44");
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x03", 1) + kEngine))), "43000000000000");
}

TEST(SimObd, VehicleInformationOnCan) {
  Bench bench;
  std::string vin = dataOf(bench.ask(0x0B, std::string("\x09\x02", 2) + kEngine));
  // The item count 01 is followed by three zero bytes, which fill the 17 characters up to 20, so
  // the text starts at index 6.
  EXPECT_EQ(hexOf(vin.substr(0, 6)), "490201000000");
  EXPECT_EQ(vin.substr(6), "KVRSIM0ECU0000001");
}

TEST(SimObd, CarSwitches) {
  Bench bench;
  bench.ecu.addFault("car=negative");
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x01\x0C", 2) + kEngine))), "7F0111");
  // The first fault has to go before the next is added, or the refusing car would still be in
  // force while silence is tested.
  bench.ecu.control("fault clear", bench.now);
  bench.ecu.addFault("car=silent");
  // This is the request that finds the car in the protocol test. A silent car makes it end like a
  // wrong protocol.
  EXPECT_EQ(hexOf(dataOf(bench.ask(0x0B, std::string("\x00\x04\x06\x02", 4), 600))), "00FFFF00");
}

TEST(SimObd, LinkFillsBlocks12And21WhenSwitchedOn) {
  Bench bench;
  auto& img = bench.ecu.image();
  bench.ecu.control("car dtc add P0300", bench.now);
  bench.wait(0.3);
  EXPECT_EQ(img.value(12, 0), 0) << "OBD function off";
  // The link needs all of this before it runs: the protocol in value 1, the engine's identifier in
  // values 14 to 17, and the function bit 0x04 in block 2.
  img.setValue(12, 1, 6);
  for (int i = 0; i < 4; ++i) img.setValue(12, 14 + i, static_cast<uint8_t>(kEngine[static_cast<size_t>(i)]));
  img.setBit(2, 2, 0x04, true);
  // Slot n of block 19 is answered in block 18 from value 4n + 3 on, so the PID put in slot 8
  // comes back in values 35 and 36.
  img.setValue(19, 8, 0x0C);
  bench.wait(0.5);
  EXPECT_EQ(img.value(12, 0), 2);
  EXPECT_EQ(img.value(12, 26), 0x01) << "cold engine: open loop";
  EXPECT_NEAR(static_cast<double>(img.value(12, 30)), 128, 40);
  // The threshold is raw: 2800 quarters are 700 rpm, a little below the idle speed.
  EXPECT_GT(img.value(18, 35) * 256 + img.value(18, 36), 2800) << "rpm x 4 in slot 8";
  EXPECT_EQ(img.value(21, 0), 0x0B);
  EXPECT_EQ(img.value(21, 1), 1);
  EXPECT_EQ(img.value(21, 2), 0x0300);
}

TEST(SimObd, StoredCodeOnTheEraseListWithAnEraseArmedSetsBit04) {
  Bench bench;
  auto& img = bench.ecu.image();
  bench.ecu.control("car dtc add P0300", bench.now);
  bench.wait(0.3);
  EXPECT_EQ(img.value(21, 0) & 0x04, 0);
  // Value 2 is the first word of block 20's list, after its two single bytes, and holds P0300 as
  // 0x0300.
  img.setValue(20, 2, 0x0300);
  bench.wait(0.3);
  EXPECT_EQ(img.value(21, 0) & 0x04, 0) << "listed, but no erase armed";
  img.setValue(20, 0, 0x10);
  bench.wait(0.3);
  EXPECT_EQ(img.value(21, 0) & 0x04, 0x04);
  // The key-on edge clears it, and the bit goes with the code.
  bench.ecu.control("key off", bench.now);
  // Time has to pass between the two key commands so that the ECU runs with the key off before it
  // sees the edge.
  bench.wait(0.3);
  bench.ecu.control("key on", bench.now);
  bench.wait(0.3);
  EXPECT_EQ(img.value(21, 1), 0);
  EXPECT_EQ(img.value(21, 0) & 0x04, 0);
}

TEST(SimObd, StrictFeaturesGateBlocks18To21ByTheirKeys) {
  sim::Settings s = testSettings();
  s.features = "strict";
  struct Caso {
    uint8_t minore;  // the feature's minor version against the ECU's 0x71
    bool ammessi;
  } casi[] = {{0x72, false}, {0x71, true}, {0x70, true}};
  // The major version is equal in every case, so the minor decides: a key of 05.72 is newer than
  // the ECU's 05.71 and closes the blocks, while 05.71 and 05.70 open them.
  for (const Caso& c : casi) {
    std::vector<std::string> righe = {
        "[TESTER]", hexOf(sim::answerFrame(0x21, 0, identData("CORVID Q4 MKA", 0x05, c.minore))),
        "[CANC_ERR_SEL]", hexOf(sim::answerFrame(0x21, 0, identData("CORVID Q4 MKA", 0x05, c.minore)))};
    sim::VersionThresholds t;
    sim::LeggiChiaviFunzioni(righe, t);
    Bench bench(s, defs(), t);
    for (int b : {18, 19, 20, 21}) {
      const std::string a = bench.ask(kReadCommands[b]);
      ASSERT_GE(a.size(), 5u) << b;
      // Byte 4 of an answer is its status, and zero means accepted. The size check above keeps the
      // index valid.
      EXPECT_EQ(static_cast<uint8_t>(a[4]) == 0, c.ammessi) << "block " << b << " minor " << int(c.minore);
    }
  }
  // Another product's key says nothing for this one: refused.
  sim::VersionThresholds altro;
  sim::LeggiChiaviFunzioni({"[CANC_ERR_SEL]", hexOf(sim::answerFrame(0x21, 0, identData("OTHER Q4 MKA", 0x01, 0x00)))},
                           altro);
  Bench bench(s, defs(), altro);
  // The other product's key is version 01.00, older than the ECU, so a comparison of versions
  // alone would let it through. Block 18 has no key in this set and stays open, which shows that
  // each section gates its own blocks.
  EXPECT_NE(static_cast<uint8_t>(bench.ask(kReadCommands[20])[4]), 0);
  EXPECT_EQ(static_cast<uint8_t>(bench.ask(kReadCommands[18])[4]), 0);
}

TEST(SimObd, LearningProfileSamplesPetrolThenCorrectsOnGas) {
  sim::Settings s = testSettings();
  std::string error;
  for (const char* kv : {"key=on", "engine_running=1", "drive=1", "drive_dwell_s=2", "car.protocol=6", "coolant_c=85", "obd_learning=1",
                         "gas_after_s=60"})
    ASSERT_TRUE(s.setPair(kv, &error)) << error;
  Bench bench(s);
  auto& img = bench.ecu.image();
  img.setValue(3, 49, 20);
  img.setValue(3, 51, 2);
  img.setValue(3, 1, 4);
  // One second short of gas_after_s, so that the petrol table fills while the gas and result
  // tables must still be empty.
  bench.wait(59);
  auto& m = img.ram;
  // Counts the cells in use. A cell holding zero counts as not sampled, and the pair loop below
  // follows the same rule.
  auto campioni = [&](int t) {
    int n = 0;
    for (uint8_t b : m.obd[static_cast<size_t>(t)]) n += b != 0;
    return n;
  };
  EXPECT_GT(img.value(12, 0), 0) << "the OBD link runs";
  EXPECT_GT(campioni(sim::TBenz), 5);
  EXPECT_EQ(campioni(sim::TGas), 0);
  EXPECT_EQ(campioni(sim::TRisult), 0);
  bench.wait(300);
  EXPECT_EQ(img.value(2, 1), 3) << "on gas";
  EXPECT_GT(campioni(sim::TRisult), 3);
  // Where both were sampled after the last correction, the gas trims lie
  // within the minimum difference of the petrol trims plus the target.
  int vicini = 0, coppie = 0;
  for (size_t c = 0; c < 120; ++c) {
    const int g = static_cast<int8_t>(m.obd[sim::TGas][c]), b = static_cast<int8_t>(m.obd[sim::TBenz][c]);
    if (g == 0 || b == 0) continue;
    ++coppie;
    // Trims are signed counts. With petrol at 4 and a target of 1, gas at 7 is 2 away and passes,
    // while 8 is 3 away and fails.
    vicini += std::abs(g - b - static_cast<int8_t>(m.cb[13])) <= 2;
  }
  // Without a pair the next check would compare 0 with 0 and pass without having tested anything.
  EXPECT_GT(coppie, 0);
  EXPECT_EQ(vicini, coppie);
}
