#include "platform/Wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <poll.h>

#include "platform/Clock.h"

namespace platform {

namespace {

// Waits are nested event loops; only the innermost one checks its condition
// when the dispatcher goes idle, so an outer wait's done() never runs in
// the middle of an inner wait (it is checked again once the inner returns).
thread_local int waitDepth = 0;

bool haveEventLoop() {
  return QCoreApplication::instance() != nullptr && QAbstractEventDispatcher::instance() != nullptr;
}

bool fdReadable(int fd) {
  pollfd p {fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Milliseconds for a timer, rounded up so the timer never fires before the
// deadline on its own account; clamped to what QTimer takes.
int timerMs(double micros) {
  if (!(micros > 0)) return 0;
  return static_cast<int>(std::min(std::ceil(micros / 1000.0), 86400000.0));
}

// Without an event loop (or once the application is quitting, when nested
// loops no longer run): sleeps and poll() on the descriptor, in slices
// between which pending events are served when `pump` is set.
bool plainWait(const std::function<bool()>& done, double deadline, int fd, bool pump) {
  const double slice = pump ? 5000.0 : 86400e6;
  for (;;) {
    if (pump) pumpEvents();
    if (done && done()) return true;
    const double left = deadline - monotonicMicros();
    if (left <= 0) return false;
    const double step = std::min(left, slice);
    if (!done) {
      sleepMicros(step);
    } else if (fd >= 0) {
      pollfd p {fd, POLLIN, 0};
      // poll takes whole milliseconds, rounded up.
      if (::poll(&p, 1, timerMs(step)) > 0) {
        if (done()) return true;
        // Readable but not what done() waits for (or left unread): do not
        // come straight back to a descriptor that stays readable.
        if (fdReadable(fd)) sleepMicros(std::min(1000.0, std::max(0.0, deadline - monotonicMicros())));
      }
    } else {
      sleepMicros(std::min(1000.0, step));
    }
  }
}

// The descriptor notifier of the innermost wait. An inner wait pauses the
// outer one's, so two waits on one descriptor never both listen (and an
// outer notifier cannot fire over and over while the inner wait runs).
thread_local QSocketNotifier* activeNotifier = nullptr;

// The nested loop shared by the waits. `done` may be empty (a plain timed
// wait); `lookOnClock` looks at it every few ms as well. Returns true when
// done() became true.
bool eventLoopWait(const std::function<bool()>& done, double timeoutMicros, int fd, bool lookOnClock = true) {
  const double deadline = monotonicMicros() + std::max(timeoutMicros, 0.0);
  QEventLoop loop;
  bool result = false;
  bool finished = false;
  const int depth = ++waitDepth;
  QSocketNotifier* const outerNotifier = activeNotifier;
  if (outerNotifier != nullptr) outerNotifier->setEnabled(false);

  auto finish = [&](bool ok) {
    result = ok;
    finished = true;
    loop.quit();
  };
  auto check = [&]() {
    if (finished || waitDepth != depth) return;
    if (done && done()) {
      finish(true);
    } else if (monotonicMicros() >= deadline) {
      finish(false);
    }
  };

  // The deadline. A precise timer, re-armed if it still fires a little
  // early, so a wait is never shorter than asked.
  QTimer deadlineTimer;
  deadlineTimer.setSingleShot(true);
  deadlineTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, [&]() {
    double left = deadline - monotonicMicros();
    if (left > 0) {
      deadlineTimer.start(std::max(1, timerMs(left)));
      return;
    }
    // Past the deadline the wait ends even inside an inner wait; this loop
    // then leaves as soon as the inner one returns.
    if (!finished) finish(false);
  });
  deadlineTimer.start(timerMs(deadline - monotonicMicros()));

  // Every served batch of events ends with the dispatcher about to sleep:
  // the moment to look at the condition again, without polling.
  if (done) {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, check);
  }

  // Data on the descriptor. The notifier is level-triggered: when done()
  // leaves the data unread, it is paused for a few milliseconds instead of
  // firing again at once, so an unread descriptor cannot spin the CPU.
  std::unique_ptr<QSocketNotifier> notifier;
  QTimer resume;
  if (fd >= 0 && done) {
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    resume.setSingleShot(true);
    QObject::connect(&resume, &QTimer::timeout, &loop, [&]() {
      if (!finished && waitDepth == depth) notifier->setEnabled(true);
    });
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&]() {
      notifier->setEnabled(false);
      check();
      if (finished) return;
      if (fdReadable(fd)) {
        resume.start(2);
      } else {
        notifier->setEnabled(true);
      }
    });
    activeNotifier = notifier.get();
  }

  // Without a descriptor, done() may turn true through something that
  // raises no event here (another thread, the clock): look every few ms.
  QTimer lookAgain;
  if (fd < 0 && done && lookOnClock) {
    QObject::connect(&lookAgain, &QTimer::timeout, &loop, check);
    lookAgain.start(2);
  }

  // Events already waiting are served at least once, whatever the time.
  loop.processEvents(QEventLoop::AllEvents);
  check();
  if (!finished) loop.exec();
  if (!finished) {
    // The loop was ended from outside: the application is quitting, and
    // from now on every event loop returns at once. The wait still lasts
    // its time, serving events by hand.
    finished = true;
    result = plainWait(done, deadline, fd, true);
    // Serving events by hand clears the dispatcher's note that the loops
    // are to end; without it put back, the application's own loop would go
    // to sleep once more instead of returning.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->interrupt();
  }
  // The deadline may have cut the wait short while an inner wait ran.
  if (!result && done && done()) result = true;

  if (notifier) notifier->setEnabled(false);
  activeNotifier = outerNotifier;
  if (outerNotifier != nullptr) outerNotifier->setEnabled(true);
  --waitDepth;
  return result;
}

}  // namespace

void pumpEvents() {
  if (haveEventLoop()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitMicros(double micros) {
  if (std::isnan(micros)) micros = 0;
  if (haveEventLoop()) {
    eventLoopWait({}, micros, -1);
  } else {
    plainWait({}, monotonicMicros() + std::max(micros, 0.0), -1, false);
  }
}

bool waitUntil(const std::function<bool()>& done, double timeoutMicros, int fd) {
  if (std::isnan(timeoutMicros)) timeoutMicros = 0;
  if (!done) {
    waitMicros(timeoutMicros);
    return false;
  }
  if (haveEventLoop()) return eventLoopWait(done, timeoutMicros, fd);
  return plainWait(done, monotonicMicros() + std::max(timeoutMicros, 0.0), fd, false);
}

bool waitForEvents(const std::function<bool()>& done, double timeoutMicros) {
  if (std::isnan(timeoutMicros)) timeoutMicros = 0;
  if (!done || !haveEventLoop()) return waitUntil(done, timeoutMicros);
  return eventLoopWait(done, timeoutMicros, -1, false);
}

}  // namespace platform
