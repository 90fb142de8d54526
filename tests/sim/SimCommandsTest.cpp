// The simulated ECU as a library: request frames in, answer frames out, with
// a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "SimTestDefs.h"
#include "core/FileCodificati.h"
#include "platform/TextFile.h"

using namespace simtest;

namespace {



// A copy of a block of the definition table that the programs' codec can
// use without the live-data steps keyed on the block's number.
BloccoEcu codecBlock(int b) {
  ModBlck::BlockDefinitions d = defs();
  BloccoEcu blk = d.Blocchi[static_cast<size_t>(b)];
  blk.Id = 99;
  blk.Valori.assign(blk.TipiVariabili.size(), 0);
  return blk;
}

// A sound answer is 0x42, 0x01, length, command, status 0, data and checksum. The length byte
// counts itself and all that follows it: 16 data bytes make a frame of 22 bytes with length 20.
// The last byte is the XOR of the others, so the XOR of the whole is 0.
void expectSoundAnswer(const std::string& a, uint8_t cmd, size_t dataLength) {
  // The size is asserted first because the checks below index the first five bytes.
  ASSERT_EQ(a.size(), dataLength + 6) << hexOf(a);
  EXPECT_EQ(static_cast<uint8_t>(a[0]), 0x42);
  EXPECT_EQ(static_cast<uint8_t>(a[1]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(a[2]), dataLength + 4);
  EXPECT_EQ(static_cast<uint8_t>(a[3]), cmd);
  EXPECT_EQ(static_cast<uint8_t>(a[4]), 0x00);
  EXPECT_EQ(xorAll(a), 0) << "XOR of the whole answer";
}

}  // namespace

TEST(SimBlocks, EveryBlockReadAnswersItsLayoutLength) {
  Bench bench;
  // Both tables are indexed by block number, and the loop covers blocks 1 to 21.
  for (int b = 1; b < 22; ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    expectSoundAnswer(bench.ask(kReadCommands[b]), kReadCommands[b], kDataLengths[b]);
  }
}

TEST(SimBlocks, IdentificationNormalWhateverThePayload) {
  Bench bench;
  for (size_t zeros : {0u, 11u, 54u}) {
    std::string a = bench.ask(0x21, std::string(zeros, '\0'));
    expectSoundAnswer(a, 0x21, 38);
    EXPECT_EQ(a, identFrame(2)) << "the [FIRMWARE] entry of generation 2";
  }
}

TEST(SimBlocks, IdentificationFollowsTheGeneration) {
  sim::Settings s = testSettings();
  s.hw = 1;
  Bench bench(s);
  EXPECT_EQ(bench.ask(0x21, std::string(54, '\0')), identFrame(1));
}

TEST(SimBlocks, BootLoaderAnswersItsSixByteIdentityAndStillReadsBlock5) {
  sim::Settings s = testSettings();
  s.boot = true;
  s.hw = 1;
  Bench bench(s);
  // This short frame has no status byte: after the command 0x21 come the generation, 01, and the
  // checksum, 42 ^ 01 ^ 04 ^ 21 ^ 01 = 67.
  EXPECT_EQ(hexOf(bench.ask(0x21, std::string(54, '\0'))), "420104210167");
  expectSoundAnswer(bench.ask(0x2B), 0x2B, 16);
  // Status 0xFE is the refusal: the boot loader has no live data to give.
  EXPECT_EQ(hexOf(bench.ask(0x0C)), hexOf(sim::answerFrame(0x0C, 0xFE)));
}

TEST(SimBlocks, WritesStoreWhatTheProgramsEncodeAndReadBack) {
  struct Case {
    int block;
    uint8_t write;
  };
  const Case cases[] = {{2, 0x10},  {3, 0x11},  {5, 0x2C},  {6, 0x3D},  {7, 0x39},  {8, 0x3A},
                        {9, 0x3B},  {11, 0x42}, {12, 0x45}, {13, 0x5E}, {14, 0x63}, {15, 0x6F},
                        {16, 0x77}, {17, 0x52}, {19, 0x93}, {20, 0x9C}};
  for (const auto& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block));
    // A fresh ECU for each block keeps one write's side effects out of the next case.
    Bench bench;
    BloccoEcu blk = codecBlock(c.block);
    for (size_t v = 0; v < blk.Valori.size(); ++v) {
      // Small distinct values in each type's range; multiples of the multiplier.
      int32_t x = static_cast<int32_t>((v * 7 + 3) % 100);
      // Signed types are moved down by 50 so that negative values are packed too: value 0 becomes
      // 3 - 50 = -47. The shift comes before the multiplier, so the result stays a multiple of it.
      if (blk.TipiVariabili[v] == "SB" || blk.TipiVariabili[v] == "SW") x -= 50;
      blk.Valori[v] = x * blk.Moltiplicatori[v];
    }
    if (c.block == 2) {
      blk.Valori[0] = 0;   // no changeover
      blk.Valori[2] = 0;   // no flag side effects
      // Gas hours of 65535 or an interval with bit 0x8000 set would be taken as reset requests;
      // these plain numbers are simply stored.
      blk.Valori[3] = 12, blk.Valori[4] = 13, blk.Valori[9] = 100;
    }
    std::string payload;
    ModBlck::CodificaBlocco(payload, blk);
    std::string ack = bench.ask(c.write, payload);
    EXPECT_EQ(ack, sim::answerFrame(c.write, 0)) << hexOf(ack);

    std::string back = bench.ask(kReadCommands[c.block]);
    expectSoundAnswer(back, kReadCommands[c.block], kDataLengths[c.block]);
    // The answer is decoded into a second block that starts at zero, so the comparison does not
    // read back the values just encoded.
    BloccoEcu decoded = codecBlock(c.block);
    ModBlck::DecodificaBlocco(back, decoded);
    for (size_t v = 0; v < blk.Valori.size(); ++v) {
      // What the ECU keeps as its own; block 19's slots are the program's.
      bool owned = (c.block == 2 && (v == 1 || v == 5)) || (c.block == 12 && (v == 0 || (v >= 26 && v <= 52))) ||
                   (c.block == 15 && ((v >= 60 && v <= 65) || v == 68 || v == 69));
      if (owned) continue;
      EXPECT_EQ(decoded.Valori[v], blk.Valori[v]) << "value " << v;
    }
  }
}

TEST(SimBlocks, WriteOfTheWrongLengthIsRefusedAndChangesNothing) {
  Bench bench;
  // The whole answer frame is kept, so a change to any byte of block 3 would show.
  std::string before = bench.ask(0x0E);
  std::string payload(74, '\x01');  // block 3 packs 75 bytes
  EXPECT_EQ(bench.ask(0x11, payload), sim::answerFrame(0x11, 0xFE));
  EXPECT_EQ(bench.ask(0x0E), before);
}

TEST(SimBlocks, EcuOwnedValuesAreNotTakenFromWrites) {
  Bench bench;
  // Every other value stays 0, so only the fuel state could be taken over by mistake.
  BloccoEcu blk = codecBlock(2);
  blk.Valori[1] = 3;  // fuel state: the ECU's own
  std::string payload;
  ModBlck::CodificaBlocco(payload, blk);
  bench.ask(0x10, payload);
  EXPECT_EQ(bench.ecu.image().value(2, 1), 0);
}

TEST(SimBlocks, CountersResetAndServiceIntervalRestart) {
  Bench bench;
  auto& img = bench.ecu.image();
  // The counters start away from zero, otherwise the resets checked below would pass without
  // happening.
  img.setValue(2, 3, 120), img.setValue(2, 10, 33), img.setValue(2, 7, 40);
  BloccoEcu blk = codecBlock(2);
  // The block is filled with the ECU's present values, as 33 for 2:10 and 40 for 2:7. Those two
  // are therefore sent back unchanged, and their zeros at the end are the ECU's own doing.
  for (size_t v = 0; v < blk.Valori.size(); ++v) blk.Valori[v] = static_cast<int32_t>(img.value(2, static_cast<int>(v)));
  blk.Valori[3] = 65535;          // reset the gas hours
  // 65535 is a request and is not stored: the hours read 0 afterwards.
  blk.Valori[9] = 0x8000 | 500;   // new service interval
  // Bit 0x8000 marks the interval as new and is stripped before storing, so 0x8000 | 500 reads
  // back as 500.
  std::string payload;
  ModBlck::CodificaBlocco(payload, blk);
  bench.ask(0x10, payload);
  EXPECT_EQ(img.value(2, 3), 0);
  EXPECT_EQ(img.value(2, 10), 0);
  EXPECT_EQ(img.value(2, 9), 500);
  EXPECT_EQ(img.value(2, 7), 0);
}

TEST(SimBlocks, SaveToFlashSurvivesAPowerCycleAndUnsavedRamDoesNot) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(3, 2, 35);
  int64_t at = 0;
  // The send time is noted before the exchange moves the fake clock on; the answer's own time
  // comes back in at.
  int64_t sent = bench.now;
  std::string a = bench.exchange(request(0x15), 2000, &at);
  EXPECT_EQ(a, sim::answerFrame(0x15, 0));
  EXPECT_GE(at - sent, 1500 * 1000) << "saving takes its time";
  img.setValue(3, 2, 50);  // not saved
  img.setValue(2, 3, 77);  // counters persist at once
  // The power cycle reloads the saved values: 3:2 returns to the 35 held at the save, while 2:3
  // keeps the 77 set after it.
  bench.ecu.powerCycle();
  EXPECT_EQ(img.value(3, 2), 35);
  EXPECT_EQ(img.value(2, 3), 77);
}

TEST(SimBlocks, MapAxesConfigurationBytesAndTablesRoundTrip) {
  Bench bench;
  // Map piece.
  std::string piece(110, '\0');
  // Neighbouring bytes differ, from 100 up to 209, so a piece stored at a shifted offset would not
  // compare equal.
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(100 + i);
  // The three leading bytes are the offset, low byte first, and the length: here offset 110,
  // length 110. The explicit size 3 is needed because the literal contains a zero byte, where a
  // plain conversion would stop.
  EXPECT_EQ(bench.ask(0x13, std::string("\x6E\x00\x6E", 3) + piece), sim::answerFrame(0x13, 0));
  EXPECT_EQ(dataOf(bench.ask(0x12, std::string("\x6E\x00\x6E", 3))), piece);
  // The map ends at 552 bytes. Offset 0x01B8 is 440, so 113 bytes would reach 553 and are refused,
  // while 112 end exactly at 552 and are served.
  EXPECT_EQ(bench.ask(0x12, std::string("\xB8\x01\x71", 3)), sim::answerFrame(0x12, 0xFE)) << "past the map's end";
  expectSoundAnswer(bench.ask(0x12, std::string("\xB8\x01\x70", 3)), 0x12, 112);
  // Axes.
  expectSoundAnswer(bench.ask(0x4B, std::string("\x40\x00\x40", 3)), 0x4B, 64);
  expectSoundAnswer(bench.ask(0x4E, std::string("\x5A\x00\x5A", 3)), 0x4E, 90);
  // Configuration bytes.
  std::string cb(16, '\x07');
  EXPECT_EQ(bench.ask(0x32, cb), sim::answerFrame(0x32, 0));
  EXPECT_EQ(dataOf(bench.ask(0x31)), cb);
  // OBD result table: written, read with its leading byte, cleared with zeros.
  std::string cells(120, '\x05');
  EXPECT_EQ(bench.ask(0x40, cells), sim::answerFrame(0x40, 0));
  // The read gives one byte more than was written, 121 against 120, so the comparison starts at
  // the second data byte.
  std::string t = bench.ask(0x20);
  expectSoundAnswer(t, 0x20, 121);
  EXPECT_EQ(dataOf(t).substr(1), cells);
  // Adaptive tables: one half, frame exactly 127 bytes.
  EXPECT_EQ(bench.ask(0x68, std::string(1, '\x01') + cells), sim::answerFrame(0x68, 0));
  std::string half = bench.ask(0x67, std::string(1, '\x01'));
  EXPECT_EQ(half.size(), 127u);
  EXPECT_EQ(dataOf(half).substr(1), cells);
  // Lock mask.
  std::string mask(30, '\x81');
  bench.ask(0x84, mask);
  EXPECT_EQ(dataOf(bench.ask(0x85)), mask);
}

TEST(SimBlocks, UnknownCommandIsNotExecuted) {
  Bench bench;
  // 0x77 + 0x40 is 0xB7, a command the ECU does not know. The refusal still echoes the command, so
  // the caller can match it to its request.
  EXPECT_EQ(bench.ask(0x77 + 0x40), sim::answerFrame(0xB7, 0xFE));
}

// The update runs in a fixed order: 0x06 enters programming, 0x07 erases, 0x08 writes one chunk of
// 128 bytes and 0x0A ends it and restarts the ECU. The identity is looked up in the flash again at
// the restart, so it shows whether the chunks arrived.
TEST(SimFirmware, UpdateWritesChunksAndRestartsWithTheNewIdentity) {
  sim::Settings s = testSettings();
  s.fast = true;
  Bench bench(s);
  EXPECT_EQ(bench.ask(0x06, {}, 100), sim::answerFrame(0x06, 0));
  EXPECT_EQ(bench.ask(0x0C), sim::answerFrame(0x0C, 0xFE)) << "live data gone while programming";
  EXPECT_EQ(bench.ask(0x07, {}, 400), sim::answerFrame(0x07, 0));
  // The boot identity with generation 02 in place of 01, which also moves the checksum from 67 to
  // 64.
  EXPECT_EQ(hexOf(bench.ask(0x21)), "420104210264") << "erased: the boot identity";
  std::string id = identData("CORVID Q4 MKC", 0x05, 0x72);
  for (uint32_t addr : {0xFFE000u, 0xFFE080u}) {
    std::string chunk(128, '\xFF');
    // The identity fills the first 38 bytes at 0xFFE000. The rest of the chunk, like the whole
    // second one, is 0xFF, the value of erased flash.
    if (addr == 0xFFE000u) chunk.replace(0, 38, id);
    // The address goes out high byte first after a zero byte, unlike the map's offsets: 0xFFE080
    // is sent as 00 FF E0 80. Each cast keeps only the low eight bits of the shifted address.
    std::string p = std::string(1, '\0') + static_cast<char>(addr >> 16) + static_cast<char>(addr >> 8) + static_cast<char>(addr) + chunk;
    EXPECT_EQ(bench.ask(0x08, p), sim::answerFrame(0x08, 0));
  }
  EXPECT_EQ(bench.ask(0x0A, {}, 50), sim::answerFrame(0x0A, 0));
  EXPECT_EQ(bench.ask(0x21, {}, 20), "") << "silent while it restarts";
  bench.wait(0.2);
  EXPECT_EQ(dataOf(bench.ask(0x21)), id);
}

TEST(SimFirmware, UpdateWithoutIdentityEndsInTheBootLoader) {
  sim::Settings s = testSettings();
  s.fast = true;
  Bench bench(s);
  bench.ask(0x06, {}, 100);
  bench.ask(0x07, {}, 400);
  // The chunk goes to 0x010000, away from 0xFFE000 where the identity belongs. That place stays
  // erased, so the restart finds no identity and remains in the boot loader.
  std::string p = std::string("\x00\x01\x00\x00", 4) + std::string(128, '\x11');
  bench.ask(0x08, p);
  bench.ask(0x0A, {}, 50);
  bench.wait(0.2);
  EXPECT_EQ(hexOf(bench.ask(0x21)), "420104210264");
}

TEST(SimFirmware, ACutUpdateCanBeProgrammedAgainAndTheRestartCanBeStretched) {
  sim::Settings s = testSettings();
  s.fast = true;
  // The restart is stretched to 1.5 s, which the two waits of one second at the end straddle.
  s.restartMs = 1500;
  Bench bench(s);
  bench.ask(0x06, {}, 100);
  bench.ask(0x07, {}, 400);
  // Erased, and then half written: the boot loader takes 0x06 again.
  EXPECT_EQ(bench.ask(0x06, {}, 100), sim::answerFrame(0x06, 0));
  bench.ask(0x07, {}, 400);
  std::string id = identData("CORVID Q4 MKC", 0x05, 0x72);
  std::string chunk = id + std::string(128 - id.size(), '\xFF');
  bench.ask(0x08, std::string("\x00\xFF\xE0\x00", 4) + chunk);
  // The update is begun again after a chunk was written but without 0x0A, as after a cable pulled
  // halfway. The erase and the chunk must then be repeated.
  EXPECT_EQ(bench.ask(0x06, {}, 100), sim::answerFrame(0x06, 0));
  bench.ask(0x07, {}, 400);
  bench.ask(0x08, std::string("\x00\xFF\xE0\x00", 4) + chunk);
  EXPECT_EQ(bench.ask(0x0A, {}, 50), sim::answerFrame(0x0A, 0));
  bench.wait(1.0);
  EXPECT_EQ(bench.ask(0x21, {}, 20), "") << "still restarting after a second";
  // About two seconds have now passed since 0x0A, more than the 1500 ms set, so the new identity
  // answers.
  bench.wait(1.0);
  EXPECT_EQ(dataOf(bench.ask(0x21)), id);
}

TEST(SimDiagnosis, SequenceAcquisitionFillsTheFiringOrder) {
  sim::Settings s = testSettings();
  s.fast = true;
  Bench bench(s);
  EXPECT_EQ(bench.ask(0x5C, std::string(1, '\x04'), 400), sim::answerFrame(0x5C, 0, std::string(1, '\0')));
  auto& img = bench.ecu.image();
  EXPECT_EQ(img.value(15, 77), 0);
  // The slots from 15:78 on hold cylinders counted from 0: 0, 2, 3, 1 is the firing order 1-3-4-2.
  EXPECT_EQ(img.value(15, 78), 0);
  EXPECT_EQ(img.value(15, 79), 2);
  EXPECT_EQ(img.value(15, 80), 3);
  EXPECT_EQ(img.value(15, 81), 1);
}

TEST(SimFirmware, IdentityFromAShippedImageAndTheImageCheck) {
  // Without the variable the data is looked for under the current directory, and without the image
  // the test is skipped.
  const char* src = std::getenv("KVR_SOURCE_DIR");
  auto bytes = platform::readFileBytes(std::string(src ? src : ".") + "/data/bin/KvrQuillon_MKC.frh");
  if (!bytes) GTEST_SKIP() << "image not in the data set";
  auto lines = ModBlck::RigheTesto(*bytes);
  sim::Settings s = testSettings();
  s.fast = true;
  Bench bench(s);
  ASSERT_TRUE(bench.ecu.identityFromImage(lines));
  const std::string id = bench.ecu.identification();
  ASSERT_EQ(id.size(), 38u);
  EXPECT_EQ(id[6], ' ');
  EXPECT_NE(id.find("MKC"), std::string::npos);

  // Flash the same image back, chunk by chunk, and let the sim compare.
  std::vector<std::string> events;
  bench.ecu.onEvent = [&](const std::string& e) { events.push_back(e); };
  // The ECU keeps this image to compare its flash with, both on the image-check command and by
  // itself when the update ends.
  bench.ecu.expectImage(lines);
  long at = 0;
  auto image = sim::SimulatedEcu::readImage(lines, at);
  // Nothing flashed yet: every byte of the image that is not erased flash
  // is missing.
  const auto pieni = std::count_if(image.begin(), image.end(), [](const auto& b) { return b.second != 0xFF; });
  EXPECT_EQ(bench.ecu.control("image-check", bench.now), "OK " + std::to_string(pieni) + " differences");
  bench.ask(0x06, {}, 100);
  bench.ask(0x07, {}, 400);
  // The image is ordered by address, so its first and last entries bound the range. Clearing the
  // low seven bits starts it on a chunk boundary: 0xFFE0A5 would become 0xFFE080.
  uint32_t base = image.begin()->first & ~0x7Fu, end = image.rbegin()->first;
  for (uint32_t a = base; a <= end; a += 128) {
    std::string chunk(128, '\xFF');
    bool any = false;
    // Addresses the image does not define stay 0xFF, and a chunk with none defined is not sent at
    // all, since the erase has already left it that way.
    for (uint32_t k = 0; k < 128; ++k)
      if (auto it = image.find(a + k); it != image.end()) chunk[k] = static_cast<char>(it->second), any = true;
    if (!any) continue;
    std::string p = std::string(1, '\0') + static_cast<char>(a >> 16) + static_cast<char>(a >> 8) + static_cast<char>(a) + chunk;
    ASSERT_EQ(bench.line.takeDue(bench.now), "");
    // The chunk is handed straight to the ECU without passing through the line, so a long image
    // costs no waiting on the fake clock.
    bench.ecu.execute(request(0x08, p), bench.now);
  }
  bench.ask(0x0A, {}, 50);
  bench.wait(0.2);
  EXPECT_EQ(dataOf(bench.ask(0x21)), id);
  ASSERT_FALSE(events.empty());
  // rfind from position 0 is a prefix test: the last event has to begin with "state RUN", whatever
  // follows. The comparison's own event is searched for anywhere in the list.
  EXPECT_EQ(events.back().rfind("state RUN", 0), 0u);
  EXPECT_NE(std::find(events.begin(), events.end(), "image check: 0 differences"), events.end());
  EXPECT_EQ(bench.ecu.control("image-check", bench.now), "OK 0 differences");
  // The serial number of the production data, kept across the update.
  bench.ecu.setProductionSerial(4321);
  EXPECT_EQ(bench.ecu.control("get 5:0", bench.now), "OK 4321");
}

// The product's own block-definition files: every block answers, and what
// the programs' codec writes comes back.
TEST(SimBlocks, ProductDefinitionFilesServeEveryBlock) {
  const char* src = std::getenv("KVR_SOURCE_DIR");
  for (const char* name : {"SetObd.ini", "SetVrx.ini"}) {
    SCOPED_TRACE(name);
    auto bytes = platform::readFileBytes(std::string(src ? src : ".") + "/data/bin/" + name);
    if (!bytes) GTEST_SKIP() << "definition file not in the data set";
    ModBlck::BlockDefinitions d;
    ModBlck::parseBlockDefinitions(ModBlck::RigheTesto(*bytes), d);
    // Blocks 0 to 21 must exist before the loops below index them.
    ASSERT_GE(d.Blocchi.size(), 22u);
    Bench bench(testSettings(), d);

    // Identification: the generation's [FIRMWARE] entry.
    for (size_t i = 0; i < d.TabellaFirmware.size(); ++i)
      if (d.TabellaFirmwareHw[i] == 2) {
        EXPECT_EQ(bench.ask(0x21, std::string(54, '\0')), d.TabellaFirmware[i]);
        break;
      }
    for (size_t b = 1; b < 22; ++b) {
      SCOPED_TRACE("block " + std::to_string(b));
      // The request is taken from the definition file as hexadecimal text and sent as it stands,
      // so the file's own framing is tested along with the answer.
      std::string req = sim::hexToBytes(d.Blocchi[b].Richiesta);
      ASSERT_GE(req.size(), 5u);
      std::string a = bench.exchange(req);
      ASSERT_GE(a.size(), 6u);
      EXPECT_EQ(static_cast<uint8_t>(a[2]), a.size() - 2);
      EXPECT_EQ(xorAll(a), 0);
      // The programs' decoder reads every value of the layout from it.
      for (size_t v = 0; v < d.Blocchi[b].Posizioni.size(); ++v)
        EXPECT_LE(static_cast<size_t>(d.Blocchi[b].Posizioni[v]), a.size() - 1) << "value " << v;
    }
    // Block 3 written with the programs' codec reads back the same.
    BloccoEcu blk = d.Blocchi[3];
    blk.Id = 99;
    blk.Valori.assign(blk.TipiVariabili.size(), 0);
    // The values run from 1 to 7 and repeat, each scaled by its multiplier so that the codec can
    // pack it without a remainder.
    for (size_t v = 0; v < blk.Valori.size(); ++v) blk.Valori[v] = static_cast<int32_t>(v % 7 + 1) * blk.Moltiplicatori[v];
    std::string payload;
    ModBlck::CodificaBlocco(payload, blk);
    EXPECT_EQ(bench.ask(0x11, payload), sim::answerFrame(0x11, 0));
    BloccoEcu back = blk;
    ModBlck::DecodificaBlocco(bench.ask(0x0E), back);
    EXPECT_EQ(back.Valori, blk.Valori);
  }
}

TEST(SimDiagnosis, CylinderTestAnswersOnlyForTheCylindersBlock15Enables) {
  sim::Settings s = testSettings();
  s.fast = true;
  Bench bench(s);
  ASSERT_EQ(bench.ecu.control("key on", bench.now).substr(0, 2), "OK");
  ASSERT_EQ(bench.ecu.control("engine start", bench.now).substr(0, 2), "OK");
  bench.wait(3);
  // The simulated fault covers all eight cylinders, so whatever is missing from the answer was
  // left out by block 15 alone.
  ASSERT_TRUE(bench.ecu.addFault("cyltest=1,2,3,4,5,6,7,8 always"));
  auto& img = bench.ecu.image();
  // 15:15 to 15:22 enable cylinders 1 to 8. The first four are switched on, then 15:16 takes
  // cylinder 2 out again, leaving a gap in the middle.
  for (int k = 0; k < 8; ++k) img.setValue(15, 15 + k, k < 4 ? 1 : 0);
  img.setValue(15, 16, 0);
  // The answer has eight fixed places: a reported cylinder puts its number in its own place and
  // the others hold 0. Cylinders 1, 3 and 4 therefore give 01 00 03 04 and four zeros, not a
  // shortened list.
  EXPECT_EQ(hexOf(bench.ask(0x5C, std::string(1, '\x02'), 600)),
            hexOf(sim::answerFrame(0x5C, 0, std::string("\x01\x00\x03\x04\x00\x00\x00\x00", 8))));
}
