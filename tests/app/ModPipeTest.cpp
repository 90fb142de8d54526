// The bridge link client against a fake bridge that answers well, in
// pieces, twice, with garbage, never, or dies.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "FakeBridge.h"
#include "TestSupport.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "platform/Clock.h"
#include "platform/Wait.h"

namespace {

constexpr int64_t kWindow = 200000;  // 0.2 s: for waits that must run out
constexpr int64_t kLong = 5000000;   // 5 s: for answers that come (a loaded machine)

// What the link does shows in globals of ModPipe and ModMain, which outlive a test. SetUp
// therefore puts back the ones the checks read, and a test that needs another starting value sets
// it after that.
class ModPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureApplication();
    ModMain::RichiestaConnessione = 0;
    ModMain::RichiestaOffline = 0;
    ModMain::RichiestaUscita = 0;
    ModMain::StatoConnessione = 0;
    ModPipe::StatoRisposta = 0;
  }
  // Runs after a failed ASSERT too, so a bridge left running by one test does not answer the next.
  void TearDown() override { ModPipe::TerminaBridge(); }

  // Starts the fake in the given mode and proves the link with one echo. The ping is answered in
  // whatever mode is asked for, "silent" and "die" included, so the misbehaviour begins with the
  // test's own first request. An ASSERT that fails here leaves only this helper, not the test that
  // called it.
  void startFake(const std::string& mode) {
    ModPipe::AvviaBridgeDa(fakebridge::selfPath(), fakebridge::args(mode));
    ASSERT_TRUE(ModPipe::BridgeAttivo());
    // Wait until the fake reads, so that the windows below time only it.
    ASSERT_EQ(ModPipe::InviaComando(0, "ping", 20 * kLong), 0);
    ASSERT_EQ(ModPipe::UltimaRisposta, "ping");
  }

  // Takes the message boxes raised during the test, so that their text, title and icon can be
  // checked. Some tests put a second one in an inner scope to look only at the boxes of a later
  // step.
  testsupport::CapturedBoxes boxes;
};

// In "record" mode the fake sends back the whole packet it received as its answer's payload, so
// UltimaRisposta is the request as it went over the pipe: two length bytes, the instruction, five
// zeros, then the payload.
TEST_F(ModPipeTest, RequestPacketLayout) {
  startFake("record");
  std::string raw;
  // 300 payload bytes: length 308 low byte first.
  ASSERT_EQ(ModPipe::InviaComando(6, std::string(300, '\x7F'), kLong, raw), 0);
  // A reference to the global, not a copy: the next InviaComando replaces what it shows, so the
  // checks on req stand before that call.
  const std::string& req = ModPipe::UltimaRisposta;
  ASSERT_EQ(req.size(), 308u);
  // The length counts the 8 header bytes too: 300 + 8 = 308 = 0x134, sent as 0x34 then 0x01.
  EXPECT_EQ(static_cast<uint8_t>(req[0]), 0x34);
  EXPECT_EQ(static_cast<uint8_t>(req[1]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(req[2]), 6);
  EXPECT_EQ(req.substr(3, 5), std::string(5, '\0'));
  // Empty payload: an 8-byte packet; bytes 128..255 travel unchanged.
  ASSERT_EQ(ModPipe::InviaComando(2, "", kLong, raw), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, std::string("\x08\x00\x02\x00\x00\x00\x00\x00", 8));
  ASSERT_EQ(ModPipe::InviaComando(0, std::string("\x00\xFF\x80", 3), kLong, raw), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta.substr(8), std::string("\x00\xFF\x80", 3));
  EXPECT_TRUE(boxes.boxes().empty());
}

// Calls the parser directly, with no bridge running. Result 1 is a length that does not fit, 2 a
// code above 17, 3 a payload too short or of the wrong size for its instruction. The payload
// handed out is cut to what the instruction defines: nothing for 2, one byte for 3 and 4, two for
// 11, while 12 must have exactly 20 (28 with the header).
TEST_F(ModPipeTest, AnswerChecksAndPayloadCuts) {
  using fakebridge::answer;
  struct Case {
    const char* name;
    std::string raw;
    int result;
    int32_t instruction;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"too short", std::string("\x00\x07\x00\x01\x00\x00\x00", 7), 1, -1, ""},
      {"length field differs", answer(6, 1, 0, "abc").substr(0, 10), 1, -1, ""},
      {"code above 17", answer(18, 1, 2, ""), 2, 18, ""},
      {"echo 0", answer(0, 1, 0, "xyz"), 0, 0, "xyz"},
      {"connect, no payload", answer(3, 0, 0, ""), 0, 3, ""},
      {"connect keeps the port", answer(3, 1, 0, std::string("\x02 ident", 7)), 0, 3, "\x02"},
      {"mode without payload", answer(4, 1, 0, ""), 3, 4, ""},
      {"mode", answer(4, 1, 0, "\x02\x05"), 0, 4, "\x02"},
      {"cyclic entry short", answer(11, 1, 0, "\x01"), 3, 11, ""},
      {"cyclic entry", answer(11, 1, 0, "\x01\x01\x09"), 0, 11, "\x01\x01"},
      {"usb text 27", answer(12, 1, 0, std::string(19, 'D')), 3, 12, ""},
      {"usb text 29", answer(12, 1, 0, std::string(21, 'D')), 3, 12, ""},
      {"usb text 28", answer(12, 1, 0, std::string(20, 'D')), 0, 12, std::string(20, 'D')},
      {"ecu frame", answer(6, 1, 0, "\x42\x01\x03\x0C\x00\x4C"), 0, 6, "\x42\x01\x03\x0C\x00\x4C"},
      {"close keeps nothing", answer(2, 0, 0, "zz"), 0, 2, ""},
  };
  for (const Case& c : cases) {
    // Both outputs start with values no case expects, so one that the parser left untouched would
    // fail. Even a refused answer must clear the payload, and a wrong length must set the
    // instruction to -1.
    int32_t instruction = 99;
    std::string payload = "old";
    EXPECT_EQ(ModPipe::InterpretaRisposta(c.raw, instruction, payload), c.result) << c.name;
    EXPECT_EQ(instruction, c.instruction) << c.name;
    EXPECT_EQ(payload, c.payload) << c.name;
  }
}

// The first answer fills the globals with state 1, bank 2, port 5. The second carries 0, 0 and 9
// but fails its length check, so none of these may reach the globals: the length has to be judged
// before the header is stored.
TEST_F(ModPipeTest, FailedLengthCheckKeepsTheHeaderGlobals) {
  int32_t instruction = 0;
  std::string payload;
  ASSERT_EQ(ModPipe::InterpretaRisposta(fakebridge::answer(6, 1, 0, "", 2, 5), instruction, payload), 0);
  EXPECT_EQ(ModPipe::StatoRisposta, 1);
  EXPECT_EQ(ModPipe::BancoCorrente, 2);
  EXPECT_EQ(ModPipe::PortaCorrente, 5);
  std::string longer = fakebridge::answer(6, 0, 3, "abcdef", 0, 9);
  // The header still says 8 + 6 = 14 bytes, but only 12 are left.
  longer.resize(longer.size() - 2);  // says more bytes than it holds
  EXPECT_EQ(ModPipe::InterpretaRisposta(longer, instruction, payload), 1);
  EXPECT_EQ(ModPipe::StatoRisposta, 1);
  EXPECT_EQ(ModPipe::BancoCorrente, 2);
  EXPECT_EQ(ModPipe::PortaCorrente, 5);
  EXPECT_EQ(instruction, -1);
}

TEST_F(ModPipeTest, SplitAnswerIsReadWholeAndLaterAnswersStayInStep) {
  startFake("split");
  std::string raw;
  ASSERT_EQ(ModPipe::InviaComando(6, "frame-one", kLong, raw), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "frame-one");
  EXPECT_EQ(raw, fakebridge::answer(6, 1, 0, "frame-one", 2, 3));
  EXPECT_EQ(ModPipe::BancoCorrente, 2);
  EXPECT_EQ(ModPipe::PortaCorrente, 3);
  // Bytes of the first answer left unread would be taken for this one.
  ASSERT_EQ(ModPipe::InviaComando(0, "second", kLong, raw), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "second");
  EXPECT_TRUE(boxes.boxes().empty());
}

// The fake answers each request twice. The copy carries the same instruction code as the next
// request, so the code cannot tell them apart: only emptying the pipe before sending keeps "one"
// from being taken as the answer to "two".
TEST_F(ModPipeTest, StaleBytesAreDroppedBeforeARequest) {
  startFake("duplicate");
  for (const std::string payload : {"one", "two", "three"}) {
    ASSERT_EQ(ModPipe::InviaComando(0, payload, kLong), 0);
    EXPECT_EQ(ModPipe::UltimaRisposta, payload);
    // Let the duplicate arrive before the next request goes out.
    platform::sleepMicros(50000);
  }
}

// Here the stray answer comes after the request went out, so emptying the pipe beforehand cannot
// help. It is told by its instruction code, and the wait goes on until the answer with code 6
// arrives.
TEST_F(ModPipeTest, ALateAnswerToAnotherRequestIsPassedOver) {
  startFake("late-answer-first");
  for (const std::string payload : {"one", "two"}) {
    std::string raw;
    ASSERT_EQ(ModPipe::InviaComando(6, payload, kLong, raw), 0);
    EXPECT_EQ(ModPipe::UltimaRisposta, payload);
    EXPECT_EQ(ModPipe::IstruzioneRisposta, 6);
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModPipeTest, GarbageGivesTheCommunicationErrorAndTheNextAnswerIsRight) {
  for (const std::string mode : {"garbage-then-echo", "huge-then-echo"}) {
    SCOPED_TRACE(mode);
    startFake(mode);
    std::string raw;
    EXPECT_EQ(ModPipe::InviaComando(6, "abc", kLong / 5), 1);
    EXPECT_TRUE(boxes.shown("Error 006 - Comunication error"));
    EXPECT_EQ(boxes.boxes().back().title, "Comunication  error");
    EXPECT_TRUE(ModPipe::UltimaRisposta.empty());
    // The rest of the garbage must not be read as the start of this answer.
    EXPECT_EQ(ModPipe::InviaComando(0, "after", kLong, raw), 0);
    EXPECT_EQ(ModPipe::UltimaRisposta, "after");
    // A broken answer is reported but does not ask the program to quit, as a time-out does.
    EXPECT_EQ(ModMain::RichiestaUscita, 0);
    ModPipe::TerminaBridge();
  }
}

TEST_F(ModPipeTest, SilentBridgeTimesOutAfterThreeWindows) {
  startFake("silent");
  // Raised beforehand to show that the time-out takes a pending connect request back.
  ModMain::RichiestaConnessione = 1;
  std::string raw = "x";
  const double start = platform::monotonicMicros();
  EXPECT_EQ(ModPipe::InviaComando(6, "abc", kWindow, raw), 4);
  const double elapsed = platform::monotonicMicros() - start;
  // Three windows of 0.2 s are 0.6 s; the 5% allowance puts the lower bound at 0.57 s.
  EXPECT_GE(elapsed, 3.0 * kWindow * 0.95);
  EXPECT_LT(elapsed, 3.0 * kWindow + 5e6);  // generous: a loaded machine
  EXPECT_TRUE(raw.empty());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Error 007 - Time Out"});
  EXPECT_EQ(boxes.boxes()[0].icon, msgbox::Icon::Information);
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
  EXPECT_EQ(ModMain::RichiestaConnessione, 0);
}

TEST_F(ModPipeTest, EventsAreServedWhileWaiting) {
  startFake("silent");
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  // The timer can tick only if InviaComando runs the event loop while it waits. In about 0.6 s a
  // 20 ms timer could fire some 30 times; 5 are enough on a slow machine.
  EXPECT_EQ(ModPipe::InviaComando(0, "", kWindow), 4);
  EXPECT_GE(ticks, 5);
}

// Since events are served during the wait, a timer or a click can call InviaComando again before
// the first call has its answer. The inner call must return 4 without sending, or the two answers
// would get mixed up.
TEST_F(ModPipeTest, ARequestFromInsideTheWaitIsRefused) {
  startFake("split");
  // Stays -1 if the timer never fired during the outer wait, which would fail the check below.
  int nested = -1;
  QTimer::singleShot(10, [&] { nested = ModPipe::InviaComando(0, "nested", kWindow); });
  EXPECT_EQ(ModPipe::InviaComando(0, "outer", kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "outer");
  EXPECT_EQ(nested, 4);
  // Nothing of the refused request reached the bridge.
  EXPECT_EQ(ModPipe::InviaComando(0, "next", kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "next");
}

TEST_F(ModPipeTest, DeadBridgeEndsWithTheTimeOutAndNoHang) {
  for (const std::string mode : {"die", "die-midway"}) {
    SCOPED_TRACE(mode);
    startFake(mode);
    testsupport::CapturedBoxes local;
    ModMain::RichiestaOffline = 0;
    ModMain::RichiestaUscita = 0;
    const int first = ModPipe::InviaComando(6, "abc", kLong);
    if (mode == "die") {
      EXPECT_EQ(first, 4);
      EXPECT_TRUE(local.shown("Error 007 - Time Out"));
      EXPECT_EQ(ModMain::RichiestaUscita, 1);
    } else {
      // Half an answer, then the end: judged as the broken answer it is.
      EXPECT_EQ(first, 1);
      EXPECT_TRUE(local.shown("Error 006 - Comunication error"));
    }
    // The bridge is gone: every later request ends the same way, at once.
    const double start = platform::monotonicMicros();
    // Three windows of 60 s would be 180 s. Returning within 30 s shows that the end of the
    // process is noticed and not waited out.
    EXPECT_EQ(ModPipe::InviaComando(6, "abc", 60LL * 1000000), 4);
    EXPECT_LT(platform::monotonicMicros() - start, 30e6);
    EXPECT_TRUE(local.shown("Error 007 - Time Out"));
    EXPECT_EQ(ModMain::RichiestaOffline, 1);
    ModPipe::TerminaBridge();
  }
}

// The write fails here while the process still counts as running. The request must end as a
// time-out, with the offline and quit requests raised, and not with the send error box.
TEST_F(ModPipeTest, ABridgeWhoseInputClosedBeforeItsEndWasToldEndsOffline) {
  startFake("close-then-die");
  EXPECT_EQ(ModPipe::InviaComando(6, "abc", kLong), 0);
  platform::waitMicros(100000);  // its input is closed by now, the process not yet ended
  testsupport::CapturedBoxes local;
  EXPECT_EQ(ModPipe::InviaComando(6, "abc", kLong), 4);
  EXPECT_FALSE(local.shown("Error 008 - Pipe send error ")) << "a send error raises nothing";
  EXPECT_TRUE(local.shown("Error 007 - Time Out"));
  EXPECT_EQ(ModMain::RichiestaOffline, 1);
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
}

// With no bridge ever started, the request gives the send error and leaves the quit and offline
// requests alone, unlike a bridge that was started and then died.
TEST_F(ModPipeTest, NoBridgeStartedGivesTheSendError) {
  ModPipe::TerminaBridge();
  EXPECT_EQ(ModPipe::InviaComando(0, "x", kWindow), 4);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Error 008 - Pipe send error "});
  EXPECT_EQ(boxes.boxes()[0].title, "Comunication error");
  EXPECT_EQ(boxes.boxes()[0].icon, msgbox::Icon::Critical);
  EXPECT_EQ(ModMain::RichiestaUscita, 0);
  EXPECT_EQ(ModMain::RichiestaOffline, 0);
}

// A program that cannot be started counts as a bridge that died: the request ends with the
// time-out and the quit request, not with the send error.
TEST_F(ModPipeTest, MissingBridgeProgramReportsAndRequestsTimeOut) {
  ModPipe::AvviaBridgeDa("/nonexistent/folder/LinkhopQ");
  const int result = ModPipe::InviaComando(0, "x", kWindow);
  EXPECT_EQ(result, 4);
  EXPECT_TRUE(boxes.shown("Error 007 - Time Out"));
  EXPECT_EQ(ModMain::RichiestaUscita, 1);
}

// The request itself succeeds each time; it is the link state in the answer that reports the loss.
// Only the connection states 2, 3 and 5 turn it into a connect request.
TEST_F(ModPipeTest, LostLinkRaisesTheConnectRequestOnlyWhereItCanReconnect) {
  startFake("status0");
  const std::vector<std::pair<int32_t, uint8_t>> cases = {{2, 1}, {3, 1}, {5, 1}, {0, 0}, {4, 0}, {6, 0}, {7, 0}};
  for (auto [state, raised] : cases) {
    ModMain::StatoConnessione = state;
    ModMain::RichiestaConnessione = 0;
    EXPECT_EQ(ModPipe::InviaComando(6, "f", kLong), 0);
    EXPECT_EQ(ModMain::RichiestaConnessione, raised) << "state " << state;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModPipeTest, OversizedPayloadIsRefusedNotWrapped) {
  startFake("record");
  // One byte over the limit. The length field has two bytes, so a size too large for it would wrap
  // and the bridge would lose its place in the stream.
  EXPECT_EQ(ModPipe::InviaComando(0, std::string(ModPipe::kMaxDatiIstruzione + 1, 'a'), kWindow), 4);
  EXPECT_TRUE(boxes.shown("Error 008 - Pipe send error "));
  // The link is still in step.
  EXPECT_EQ(ModPipe::InviaComando(0, "ok", kLong), 0);
}

}  // namespace

namespace {

// The client against the real bridge: a copy of the staged Linkhop in a
// folder of its own (its settings and log stay there).
TEST_F(ModPipeTest, RealBridgeAnswersInStepAndEndsOnInstructionOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const char* stageEnv = std::getenv("KVR_STAGE");
  const std::filesystem::path stage = stageEnv ? stageEnv : "stage";
  const std::filesystem::path bridge = std::filesystem::path(dir.path().toStdString()) / "LinkhopQ";
  // Throws if the staged program is missing, which fails the test at this point.
  std::filesystem::copy_file(stage / "bin" / "Linkhop", bridge);
  ModPipe::AvviaBridgeDa(bridge.string());
  ASSERT_TRUE(ModPipe::BridgeAttivo());

  std::string raw;
  // Four times the usual window, because no ping has waited for the program to start. The explicit
  // size keeps the leading zero byte in the payload.
  ASSERT_EQ(ModPipe::InviaComando(0, std::string("\x00\x01\xFE\xFF", 4), 4 * kLong, raw), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, std::string("\x00\x01\xFE\xFF", 4));
  EXPECT_EQ(ModPipe::StatoRisposta, 0);  // no port open
  ASSERT_EQ(ModPipe::InviaComando(15, std::string(1, '\0'), kLong), 0);
  ASSERT_EQ(ModPipe::InviaComando(17, std::string(1, '\0'), kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, std::string(1, '\x01'));
  // Three bytes go out, but the answer to instruction 4 is cut to its first byte, the bank, which
  // the header reports as well.
  ASSERT_EQ(ModPipe::InviaComando(4, std::string("\x02\x07\x07", 3), kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, std::string(1, '\x02'));
  EXPECT_EQ(ModPipe::BancoCorrente, 2);
  // A code the bridge refuses comes back as such, and the link stays in step.
  EXPECT_EQ(ModPipe::InviaComando(18, "", kLong), 2);
  EXPECT_TRUE(boxes.shown("Error 006 - Comunication error"));
  ASSERT_EQ(ModPipe::InviaComando(0, "again", kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "again");
  // Close the port, list the USB devices: the start-up's two requests.
  EXPECT_EQ(ModPipe::InviaComando(2, std::string(1, '\0'), kLong), 0);
  EXPECT_EQ(ModPipe::InviaComando(5, std::string(1, '\0'), kLong), 0);
  EXPECT_EQ(ModPipe::UltimaRisposta, "");
  EXPECT_EQ(ModPipe::InviaComando(1, "", kLong), 0);
  // The bridge has to end by itself after instruction 1, before TearDown would stop it.
  EXPECT_TRUE(platform::waitUntil([] { return !ModPipe::BridgeAttivo(); }, 20e6));
}

}  // namespace
