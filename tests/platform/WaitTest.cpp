#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "platform/Wait.h"

using platform::monotonicMicros;
using platform::waitMicros;
using platform::waitUntil;

namespace {

double cpuMicros() {
  timespec ts {};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int readFd() const { return fds[0]; }
  void put(char c) const { EXPECT_EQ(::write(fds[1], &c, 1), 1); }
  // One byte, or 0 when none is there.
  char take() const {
    char c = 0;
    return ::read(fds[0], &c, 1) == 1 ? c : 0;
  }
};

// Writes a byte from another thread after a delay, so the wait can only
// learn of it through the descriptor.
class LateWriter {
 public:
  LateWriter(const Pipe& pipe, char c, int delayMs)
      : thread_([&pipe, c, delayMs] {
          std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
          pipe.put(c);
        }) {}
  ~LateWriter() { thread_.join(); }

 private:
  std::thread thread_;
};

// The waits behave the same with and without an application; each test
// runs under both.
class Waits : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && QCoreApplication::instance() == nullptr) {
      app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "waits";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> app_;
};

// Timers and re-entrancy need the application's event loop.
class WaitsInApplication : public Waits {
 protected:
  WaitsInApplication() = default;
};

}  // namespace

TEST_P(Waits, WakesOnDescriptorDataBeforeTheDeadline) {
  Pipe pipe;
  LateWriter writer(pipe, 'A', 100);
  const double before = monotonicMicros();
  char got = 0;
  EXPECT_TRUE(waitUntil([&] { return (got = pipe.take()) != 0; }, 30e6, pipe.readFd()));
  EXPECT_EQ(got, 'A');
  EXPECT_LT(monotonicMicros() - before, 20e6);
}

TEST_P(Waits, WakesOnAConditionSetByAnotherThread) {
  std::atomic<bool> flag {false};
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    flag = true;
  });
  const double before = monotonicMicros();
  EXPECT_TRUE(waitUntil([&] { return flag.load(); }, 30e6));
  EXPECT_LT(monotonicMicros() - before, 20e6);
  setter.join();
}

TEST_P(Waits, EndAtTheDeadlineWithoutSpinning) {
  Pipe quiet;
  Pipe unread;  // readable all the time, but done() never reads it
  unread.put('x');
  struct Case {
    const char* what;
    int fd;
  };
  for (const Case& c : {Case {"no descriptor", -1}, Case {"quiet descriptor", quiet.readFd()},
                        Case {"descriptor left unread", unread.readFd()}}) {
    const double before = monotonicMicros();
    const double cpuBefore = cpuMicros();
    EXPECT_FALSE(waitUntil([] { return false; }, 300e3, c.fd)) << c.what;
    const double wall = monotonicMicros() - before;
    EXPECT_GE(wall, 300e3) << c.what;
    EXPECT_LT(wall, 20e6) << c.what;
    // A spinning wait would burn as much processor time as it waits.
    EXPECT_LT(cpuMicros() - cpuBefore, wall / 2) << c.what;
  }
  const double before = monotonicMicros();
  const double cpuBefore = cpuMicros();
  waitMicros(300e3);
  const double wall = monotonicMicros() - before;
  EXPECT_GE(wall, 300e3);
  EXPECT_LT(cpuMicros() - cpuBefore, wall / 2);
}

TEST_P(Waits, AConditionAlreadyTrueEndsAtOnceAndBadTimesDoNotHang) {
  const double before = monotonicMicros();
  EXPECT_TRUE(waitUntil([] { return true; }, 30e6));
  EXPECT_FALSE(waitUntil([] { return false; }, 0));
  EXPECT_FALSE(waitUntil([] { return false; }, -5));
  EXPECT_FALSE(waitUntil([] { return false; }, std::nan("")));
  EXPECT_FALSE(waitUntil(nullptr, 1000));
  waitMicros(0);
  waitMicros(-1e9);
  waitMicros(std::nan(""));
  EXPECT_LT(monotonicMicros() - before, 10e6);
}

TEST_P(WaitsInApplication, ServeTimersWhileWaiting) {
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  waitMicros(0);  // at least one pass of the event pump, even for no time
  EXPECT_EQ(fired, 1);

  QTimer::singleShot(0, [&] { ++fired; });
  platform::pumpEvents();
  EXPECT_EQ(fired, 2);

  // A timer's handler makes the condition true: the wait sees it without
  // waiting for its deadline.
  bool flag = false;
  QTimer::singleShot(20, [&] { flag = true; });
  const double before = monotonicMicros();
  EXPECT_TRUE(waitUntil([&] { return flag; }, 30e6));
  EXPECT_LT(monotonicMicros() - before, 20e6);
}

TEST_P(WaitsInApplication, ADescriptorWaitSeesAConditionSetByAnEvent) {
  // The descriptor stays silent: only the event loop can end the wait, and
  // it must do so when the timer's handler has run, not at the deadline.
  Pipe pipe;
  bool flag = false;
  QTimer::singleShot(20, [&] { flag = true; });
  const double before = monotonicMicros();
  EXPECT_TRUE(waitUntil([&] { return flag; }, 30e6, pipe.readFd()));
  EXPECT_LT(monotonicMicros() - before, 20e6);

  // Bytes that come while no wait listens are found by the next wait on the
  // same descriptor, and one wait after another on it keeps working.
  pipe.put('x');
  QTimer::singleShot(30, [] {});
  waitMicros(60e3);
  char got = 0;
  EXPECT_TRUE(waitUntil([&] { return (got = pipe.take()) != 0; }, 30e6, pipe.readFd()));
  EXPECT_EQ(got, 'x');
  for (char c : {'a', 'b', 'c'}) {
    LateWriter writer(pipe, c, 5);
    got = 0;
    EXPECT_TRUE(waitUntil([&] { return (got = pipe.take()) != 0; }, 30e6, pipe.readFd()));
    EXPECT_EQ(got, c);
  }
  platform::forgetDescriptor(pipe.readFd());
}

TEST_P(WaitsInApplication, AnEventOnlyWaitLooksAtItsConditionOnlyAfterEvents) {
  // Nothing happens: the condition is not looked at on a clock.
  int looks = 0;
  const double before = monotonicMicros();
  EXPECT_FALSE(platform::waitForEvents([&] { return ++looks < 0; }, 300e3));
  EXPECT_GE(monotonicMicros() - before, 300e3);
  EXPECT_LT(looks, 10);
  // A timer's handler makes it true: seen at once.
  bool flag = false;
  QTimer::singleShot(20, [&] { flag = true; });
  EXPECT_TRUE(platform::waitForEvents([&] { return flag; }, 30e6));
  EXPECT_FALSE(platform::waitForEvents(nullptr, 1000));
}

TEST_P(WaitsInApplication, ReEntrantWaitsInsideATimerHandler) {
  Pipe pipe;
  // The outer wait takes only 'B'; the inner wait, run by a timer during the
  // outer one, takes the 'A' that comes first. Were the outer one to look at
  // the descriptor during the inner wait, it would steal the 'A'.
  std::string outerSaw;
  char innerGot = 0;
  bool innerResult = false;
  std::unique_ptr<LateWriter> writerA, writerB;
  QTimer::singleShot(10, [&] {
    writerA = std::make_unique<LateWriter>(pipe, 'A', 100);
    innerResult = waitUntil([&] { return (innerGot = pipe.take()) != 0; }, 30e6, pipe.readFd());
    // A wait inside a wait inside a wait.
    bool deeper = false;
    QTimer::singleShot(5, [&] { deeper = true; });
    waitUntil([&] { return deeper; }, 30e6);
    writerB = std::make_unique<LateWriter>(pipe, 'B', 50);
  });
  const bool outer = waitUntil(
      [&] {
        char c = pipe.take();
        if (c != 0) outerSaw += c;
        return c == 'B';
      },
      30e6, pipe.readFd());
  EXPECT_TRUE(innerResult);
  EXPECT_EQ(innerGot, 'A');
  EXPECT_TRUE(outer);
  EXPECT_EQ(outerSaw, "B");
}

TEST_P(WaitsInApplication, OuterDeadlinePassingDuringAnInnerWait) {
  double innerWaited = 0;
  QTimer::singleShot(0, [&] {
    const double start = monotonicMicros();
    waitMicros(300e3);
    innerWaited = monotonicMicros() - start;
  });
  const double before = monotonicMicros();
  EXPECT_FALSE(waitUntil([] { return false; }, 50e3));
  EXPECT_GE(innerWaited, 300e3);  // the inner wait was not cut short
  EXPECT_GE(monotonicMicros() - before, 300e3);
  EXPECT_LT(monotonicMicros() - before, 20e6);
}

namespace {
std::string appName(const testing::TestParamInfo<bool>& info) {
  return info.param ? "WithApplication" : "WithoutApplication";
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Platform, Waits, testing::Values(true, false), appName);
INSTANTIATE_TEST_SUITE_P(Platform, WaitsInApplication, testing::Values(true), appName);

TEST(WaitsWhileQuitting, WaitsKeepTheirTimeOnceTheApplicationQuits) {
  // Once quit() is called every event loop returns at once; code that runs
  // on its way out (closing the bridge) still needs its waits to wait.
  int argc = 1;
  char name[] = "quitting";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Pipe pipe;
  double waited = -1;
  bool gotData = false;
  int timerFired = 0;
  std::unique_ptr<LateWriter> writer;
  QTimer::singleShot(0, [&] {
    QCoreApplication::quit();
    QTimer::singleShot(0, [&] { ++timerFired; });
    const double start = monotonicMicros();
    waitMicros(200e3);
    waited = monotonicMicros() - start;
    writer = std::make_unique<LateWriter>(pipe, 'Q', 50);
    gotData = waitUntil([&] { return pipe.take() == 'Q'; }, 30e6, pipe.readFd());
  });
  // Guard: the test must end even if quit() were lost.
  QTimer::singleShot(60000, [&] { QCoreApplication::exit(1); });
  EXPECT_EQ(app.exec(), 0);
  EXPECT_GE(waited, 200e3);
  EXPECT_TRUE(gotData);
  EXPECT_EQ(timerFired, 1);  // events were still served
}
