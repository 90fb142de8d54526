// The line side of the simulated ECU: framing, timing and the fault switches.
#include <gtest/gtest.h>

#include "SimTestDefs.h"
#include "bridge/ModCript.h"

using namespace simtest;

namespace {


// An identification request with 54 zero data bytes, the standard exchange of the tests below. Its
// sound answer is identFrame(2).
const std::string kIdReq = request(0x21, std::string(54, '\0'));

}  // namespace

TEST(SimLine, HuntsForTheStartAndIgnoresBadHeads) {
  Bench bench;
  // Garbage, a false start (0x41 not followed by 0x02), a frame with L < 3.
  std::string noise = std::string("\x13\x41\x05\x41\x02\x01", 6);
  // The real request follows the noise in the same delivery. The receiver must give up a bad head
  // without swallowing the bytes after it, or this request would be lost too.
  std::string a = bench.exchange(noise + request(0x0D));
  EXPECT_EQ(a.size(), 17u + 6u);
  EXPECT_EQ(static_cast<uint8_t>(a[3]), 0x0D);
}

TEST(SimLine, RequestWithAWrongXorGetsStatusFF) {
  Bench bench;
  std::string r = request(0x0C);
  // Flipping one bit of the last byte spoils the XOR and nothing else, so the command can still be
  // read and is echoed with the status.
  r.back() = static_cast<char>(r.back() ^ 1);
  EXPECT_EQ(bench.exchange(r), sim::answerFrame(0x0C, 0xFF));
}

TEST(SimLine, AGapInsideAFrameDropsIt) {
  Bench bench;
  std::string r = request(0x0C);
  // Three bytes leave a frame open. The clock counts microseconds, so the step below is a gap of
  // 60 ms.
  bench.line.receive(r.substr(0, 3), bench.now);
  bench.now += 60000;  // more than 50 ms
  // The rest of the request has no start byte of its own and gets no answer, not even an error
  // status.
  EXPECT_EQ(bench.exchange(r.substr(3)), "");
  EXPECT_EQ(bench.exchange(r).size(), 101u) << "the next whole frame is served";
}

TEST(SimLine, ByteByByteWithPausesIsOneFrame) {
  Bench bench;
  for (char c : request(0x0E)) {
    bench.line.receive(std::string(1, c), bench.now);
    // Half a millisecond between bytes is far below the 50 ms limit. That limit applies to each
    // gap, not to the length of the whole frame.
    bench.now += 500;
  }
  // Sending nothing just collects the answer to the bytes already received.
  EXPECT_EQ(bench.exchange("").size(), 81u);
}

TEST(SimLine, AnswerComesAfterTheDelayAndBytesWhileBusyAreDropped) {
  Bench bench;
  int64_t sent = bench.now, first = 0;
  bench.line.receive(request(0x15), bench.now);
  // The second request arrives 100 ms into a save that takes 1.5 s. It is dropped and not queued,
  // so no answer to 0x0C may follow later.
  bench.now += 100000;
  bench.line.receive(request(0x0C), bench.now);  // the ECU is still saving
  // The clock is put back so that exchange steps through the whole wait from the moment of sending
  // and first can be compared with sent. The 2000 ms window must be longer than the save.
  bench.now = sent;
  std::string a = bench.exchange("", 2000, &first);
  EXPECT_EQ(a, sim::answerFrame(0x15, 0)) << "only the saving's answer";
  EXPECT_GE(first - sent, 1500000);
}

TEST(SimLine, OrdinaryAnswerWithinAFewMilliseconds) {
  Bench bench;
  int64_t sent = bench.now, first = 0;
  bench.exchange(request(0x0C), 50, &first);
  // The lower bound matters as well: an answer in the same instant as the request would not be
  // like a real line.
  EXPECT_GE(first - sent, 1000);
  EXPECT_LE(first - sent, 10000);
}

// One fault switch with its own check, which gets the answer under the fault and the sound answer
// to compare it with.
struct FaultCase {
  const char* switchText;
  // What the identification answer looks like under the fault.
  std::function<void(const std::string& answer, const std::string& good)> check;
};

TEST(SimFaults, EachAnswerSwitchActsOnce) {
  const std::string good = identFrame(2);
  const FaultCase cases[] = {
      {"silent", [](auto& a, auto&) { EXPECT_EQ(a, ""); }},
      {"bad-xor", [](auto& a, auto& g) {
         EXPECT_EQ(a.size(), g.size());
         // The damage must be limited to the XOR byte: the length and all bytes before it are
         // those of the sound answer.
         EXPECT_NE(xorAll(a), 0);
         EXPECT_EQ(a.substr(0, a.size() - 1), g.substr(0, g.size() - 1));
       }},
      {"bad-echo", [](auto& a, auto&) {
         EXPECT_EQ(static_cast<uint8_t>(a[3]), 0x22);
         // The XOR is made to fit the wrong echo, so a program can find this fault only by
         // comparing the echoed command. The wrong start byte below works in the same way.
         EXPECT_EQ(xorAll(a), 0);
       }},
      {"status=0xFE", [](auto& a, auto&) { EXPECT_EQ(a, sim::answerFrame(0x21, 0xFE)); }},
      {"status=0xFF", [](auto& a, auto&) { EXPECT_EQ(a, sim::answerFrame(0x21, 0xFF)); }},
      {"start=0x44", [](auto& a, auto&) {
         EXPECT_EQ(static_cast<uint8_t>(a[0]), 0x44);
         EXPECT_EQ(xorAll(a), 0);
       }},
      {"truncate=10", [](auto& a, auto& g) { EXPECT_EQ(a, g.substr(0, 10)); }},
      {"extra-byte", [](auto& a, auto& g) {
         EXPECT_EQ(a.size(), g.size() + 1);
         EXPECT_EQ(a.substr(0, g.size()), g);
       }},
      {"garbage=7", [](auto& a, auto&) { EXPECT_EQ(a.size(), 7u); }},
      {"split=20", [](auto& a, auto& g) { EXPECT_EQ(a, g); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switchText);
    // A new bench for each switch keeps a fault that was not used up from reaching the next case.
    Bench bench;
    ASSERT_TRUE(bench.ecu.addFault(c.switchText));
    c.check(bench.exchange(kIdReq), good);
    // A switch with no count given acts on one answer, so the same request must now get the sound
    // one.
    EXPECT_EQ(bench.exchange(kIdReq), good) << "count 1: the next answer is sound";
  }
}

TEST(SimFaults, DelaySplitAndStrayTiming) {
  {
    Bench bench;
    bench.ecu.addFault("delay=400");
    int64_t sent = bench.now, first = 0;
    // The window of 600 ms has to be longer than the delay, or the late answer would be taken for
    // a missing one.
    EXPECT_EQ(bench.exchange(kIdReq, 600, &first), identFrame(2));
    EXPECT_GE(first - sent, 400000);
  }
  {
    Bench bench;
    bench.ecu.addFault("split=30");
    bench.line.receive(kIdReq, bench.now);
    // After 5 ms the first part is due but the rest, held back by 30 ms, is not. The step of 40 ms
    // below passes that pause, and the two parts must then join without loss.
    bench.now += 5000;
    std::string part1 = bench.line.takeDue(bench.now);
    EXPECT_FALSE(part1.empty());
    EXPECT_LT(part1.size(), identFrame(2).size()) << "the second half waits";
    bench.now += 40000;
    EXPECT_EQ(part1 + bench.line.takeDue(bench.now), identFrame(2));
  }
  {
    Bench bench;
    bench.ecu.addFault("stray=100");
    bench.line.receive(kIdReq, bench.now);
    bench.now += 10000;
    EXPECT_EQ(bench.line.takeDue(bench.now), identFrame(2));
    // The stray byte is due 100 ms after the answer. Nothing may come at 60 ms, and at 120 ms
    // there is exactly one byte, with no request sent in between.
    bench.now += 50000;
    EXPECT_EQ(bench.line.takeDue(bench.now), "");
    bench.now += 60000;
    EXPECT_EQ(bench.line.takeDue(bench.now).size(), 1u) << "one unsolicited byte later";
  }
}

TEST(SimFaults, ScopeByCommandCountAndAfter) {
  Bench bench;
  // The scope counts only requests of the named command: the identification below is answered and
  // uses up neither after nor count. Of the 0x0C requests the first passes, the next two are
  // silenced and the fourth is answered again.
  ASSERT_TRUE(bench.ecu.addFault("silent cmd=0x0C count=2 after=1"));
  EXPECT_EQ(bench.exchange(kIdReq), identFrame(2)) << "another command";
  EXPECT_EQ(bench.exchange(request(0x0C)).size(), 101u) << "after=1 lets one pass";
  EXPECT_EQ(bench.exchange(request(0x0C)), "");
  EXPECT_EQ(bench.exchange(request(0x0C)), "");
  EXPECT_EQ(bench.exchange(request(0x0C)).size(), 101u) << "count=2 used up";

  Bench always;
  ASSERT_TRUE(always.ecu.addFault("status=0xFE always"));
  // With always, the fault is not used up, unlike the default of one answer.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(always.exchange(kIdReq), sim::answerFrame(0x21, 0xFE));
}

TEST(SimFaults, DroppedLinkStaysDeadUntilReplug) {
  Bench bench;
  // The number tells how many matching requests are still served. The link is cut at the next one.
  ASSERT_TRUE(bench.ecu.addFault("drop-after=2 cmd=0x13 mode=hangup"));
  // A map write of two bytes: offset 0, length 2, then the values 1 and 2.
  std::string piece = std::string("\x00\x00\x02\x01\x02", 5);
  EXPECT_EQ(bench.exchange(request(0x13, piece)), sim::answerFrame(0x13, 0));
  EXPECT_EQ(bench.exchange(request(0x13, piece)), sim::answerFrame(0x13, 0));
  EXPECT_EQ(bench.exchange(request(0x13, piece)), "") << "the third is cut";
  EXPECT_TRUE(bench.line.takeHangupRequest());
  EXPECT_TRUE(bench.line.dead());
  // The cut is not limited to the command that set it off: identification gets no answer either,
  // until the replug.
  EXPECT_EQ(bench.exchange(kIdReq), "");
  bench.line.replug();
  EXPECT_EQ(bench.exchange(kIdReq), identFrame(2));
}

// A reset drops the request it meets, keeps the ECU silent for its time and
// leaves it on its flash copy; a lost answer is carried out all the same.
TEST(SimFaults, AResetForgetsWhatWasNotSavedAndALostAnswerWasStillCarriedOut) {
  Bench bench;
  auto& img = bench.ecu.image();
  img.setValue(3, 2, 35);
  // The save puts 35 into the flash copy, while the 50 written after it is in RAM alone. The reset
  // has to bring back the 35.
  bench.ecu.saveToFlash();
  img.setValue(3, 2, 50);  // written, not saved
  ASSERT_TRUE(bench.ecu.addFault("reset=800 cmd=0x13"));
  const std::string piece = std::string("\x00\x00\x02\x01\x02", 5);
  // The waits run within one silence of 800 ms: 500 here, 100 in the next exchange and then 300,
  // which makes 900 and is past its end.
  EXPECT_EQ(bench.exchange(request(0x13, piece), 500), "") << "the request met by the reset is lost";
  EXPECT_EQ(bench.exchange(kIdReq, 100), "") << "still silent";
  bench.wait(0.3);
  EXPECT_EQ(bench.exchange(kIdReq), identFrame(2)) << "answering again after the silence";
  EXPECT_EQ(img.value(3, 2), 35) << "RAM reloaded from the flash copy";
  // The request would have put 2 into map byte 1, which is row 1 of column 0. 128 is the value
  // from before.
  EXPECT_EQ(bench.ecu.control("map 1,0", bench.now), "OK 128") << "the write met by the reset never took";

  ASSERT_TRUE(bench.ecu.addFault("lost-answer cmd=0x13"));
  // On the line this looks just like the lost request above. The map cell tells the two apart:
  // here the write was made and only its answer is missing.
  EXPECT_EQ(bench.exchange(request(0x13, piece)), "");
  EXPECT_EQ(bench.ecu.control("map 1,0", bench.now), "OK 2") << "the write took";
  EXPECT_EQ(bench.exchange(request(0x13, piece)), sim::answerFrame(0x13, 0)) << "once only";

  // The same reset can be asked for at once through the control channel. 200 ms fall within its
  // 300 ms, and another 200 ms are past them.
  EXPECT_EQ(bench.ecu.control("reset 300", bench.now), "OK reset");
  EXPECT_EQ(bench.exchange(kIdReq, 200), "");
  bench.wait(0.2);
  EXPECT_EQ(bench.exchange(kIdReq), identFrame(2));
}

TEST(SimFaults, BootSwitchesAndIdentityShifts) {
  {
    Bench bench;
    bench.ecu.addFault("boot");
    EXPECT_EQ(hexOf(bench.exchange(kIdReq)), "420104210264");
  }
  {
    Bench bench;
    bench.ecu.addFault("boot-unknown");
    EXPECT_EQ(hexOf(bench.exchange(kIdReq)), "420104210563");
  }
  {
    Bench bench;
    // The text after the sign is the whole answer in hex, closing XOR byte included, and is sent
    // as given.
    bench.ecu.addFault("boot-id=420104210066");
    EXPECT_EQ(hexOf(bench.exchange(kIdReq)), "420104210066");
  }
  struct Shift {
    const char* switchText;
    const char* head;  // the first six identification bytes
  };
  // The shifts move one part at a time: older and newer change the second byte, the build switches
  // change the third, and old-gen changes the first two.
  const Shift shifts[] = {{"fw=older", "057003032015"},       {"fw=newer", "057203032015"},
                          {"fw=older-build", "057102032015"}, {"fw=newer-build", "057104032015"},
                          {"fw=old-gen", "029903032015"}};
  for (const auto& s : shifts) {
    Bench bench;
    bench.ecu.addFault(s.switchText);
    std::string a = bench.exchange(kIdReq);
    ASSERT_EQ(a.size(), 44u);
    // The identification data starts after the 5 header bytes, so these six bytes are the first of
    // the 38 in the 44-byte frame.
    EXPECT_EQ(hexOf(a.substr(5, 6)), s.head) << s.switchText;
    // The XOR must fit the shifted bytes, or programs would reject the frame before looking at the
    // version.
    EXPECT_EQ(xorAll(a), 0);
  }
}

TEST(SimFaults, StrictFeaturesRefuseWhatTheVersionLacks) {
  sim::Settings s = testSettings();
  s.hw = 0;
  // With strict features a command that the version lacks is refused with status 0xFE.
  s.features = "strict";
  sim::SimulatedEcu probe(s, defs());
  Bench bench(s);
  bench.ecu.addFault("fw=old-gen");  // MKA below its second generation
  EXPECT_EQ(bench.exchange(request(0x64, std::string(1, '\0'))), sim::answerFrame(0x64, 0xFE));
  // The same ECU still serves this command, so the refusal above is decided for each command and
  // does not close the ECU altogether.
  EXPECT_EQ(bench.exchange(request(0x76)).size(), 70u) << "05.71 is past the MultiAir threshold";
}

TEST(SimFaults, UnknownSwitchIsRejected) {
  Bench bench;
  std::string why;
  EXPECT_FALSE(bench.ecu.addFault("explode", &why));
  EXPECT_FALSE(why.empty());
  // The switch name is known here but its count is not a number. The whole text is refused, so a
  // typing error cannot turn into a fault with a default count.
  EXPECT_FALSE(bench.ecu.addFault("silent count=zero", &why));
}

TEST(SimLine, SubstitutedLineUsesTheBridgeTables) {
  // The table is taken from the bridge and not copied here, so the simulator is tested against
  // what the bridge really sends.
  constexpr auto tx = ModCript::TabellaTxSostituita();
  auto through = [&](std::string s) {
    for (char& c : s) c = static_cast<char>(tx[static_cast<uint8_t>(c)]);
    return s;
  };
  {
    sim::Settings s = testSettings();
    s.line = "substituted";
    Bench bench(s);
    // The request and the expected answer go through the same table, so the ECU has to undo the
    // substitution on receiving and apply it again on sending.
    EXPECT_EQ(bench.exchange(through(kIdReq)), through(identFrame(2)));
    EXPECT_EQ(bench.exchange(kIdReq), "") << "a plain request is garbage here";
  }
  {
    Bench plain;
    EXPECT_EQ(plain.exchange(through(kIdReq)), "") << "a substituted request is garbage on a plain line";
  }
  {
    sim::Settings s = testSettings();
    s.line = "either";
    Bench bench(s);
    // Both forms are tried on one bench: the ECU answers in the form of the request it got, and
    // the first exchange does not tie the line to the plain form.
    EXPECT_EQ(bench.exchange(kIdReq), identFrame(2));
    EXPECT_EQ(bench.exchange(through(kIdReq)), through(identFrame(2)));
  }
}
