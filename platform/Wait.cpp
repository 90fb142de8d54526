#include "platform/Wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <poll.h>
#include <unordered_map>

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

// Without an event loop: sleeps, and poll() on the descriptor.
bool plainWait(const std::function<bool()>& done, double deadline, int fd) {
  for (;;) {
    if (done && done()) return true;
    const double left = deadline - monotonicMicros();
    if (left <= 0) return false;
    if (!done) {
      sleepMicros(left);
    } else if (fd >= 0) {
      pollfd p {fd, POLLIN, 0};
      // poll takes whole milliseconds, rounded up.
      if (::poll(&p, 1, timerMs(left)) > 0) {
        if (done()) return true;
        // Readable but not what done() waits for (or left unread): do not
        // come straight back to a descriptor that stays readable.
        if (fdReadable(fd)) sleepMicros(std::min(1000.0, std::max(0.0, deadline - monotonicMicros())));
      }
    } else {
      sleepMicros(std::min(1000.0, left));
    }
  }
}

// The descriptor notifier of the innermost wait. An inner wait pauses the
// outer one's, so two waits on one descriptor never both listen (and an
// outer notifier cannot fire over and over while the inner wait runs).
thread_local QPointer<QSocketNotifier> activeNotifier;

// One notifier per descriptor, kept from one wait to the next: creating,
// enabling or disabling one makes the dispatcher rebuild its poll set and
// wake itself, three times in every wait for an answer of the link. Between
// waits it stays on; should it fire with no wait listening (bytes nobody
// waits for), it is switched off until the next wait on its descriptor.
thread_local std::unordered_map<int, QPointer<QSocketNotifier>> notifiers;

QSocketNotifier* sharedNotifier(int fd) {
  auto it = notifiers.find(fd);
  return it == notifiers.end() ? nullptr : it->second.data();
}

QSocketNotifier* notifierFor(int fd) {
  QPointer<QSocketNotifier>& n = notifiers[fd];
  if (n.isNull()) {
    // Held by the application, so none outlives the dispatcher it is on.
    QObject* owner = QCoreApplication::instance();
    if (owner != nullptr && owner->thread() != QThread::currentThread()) owner = nullptr;
    auto* created = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    QObject::connect(created, &QSocketNotifier::activated, created, [created]() {
      if (activeNotifier != created) created->setEnabled(false);
    });
    n = created;
  } else if (!n->isEnabled()) {
    n->setEnabled(true);
  }
  return n.data();
}

// The nested loop shared by the waits. `done` may be empty (a plain timed
// wait); `lookOnClock` looks at it every few ms as well. Returns true when
// done() became true.
bool eventLoopWait(const std::function<bool()>& done, double timeoutMicros, int fd, bool lookOnClock = true) {
  const double deadline = monotonicMicros() + std::max(timeoutMicros, 0.0);
  QEventLoop loop;
  bool result = false;
  bool finished = false;
  const int depth = ++waitDepth;
  const QPointer<QSocketNotifier> outerNotifier = activeNotifier;
  // An outer wait on the same descriptor shares this wait's notifier.
  const bool pauseOuter = outerNotifier && !(fd >= 0 && done && sharedNotifier(fd) == outerNotifier);
  if (pauseOuter) outerNotifier->setEnabled(false);

  // The loop below looks at `finished` after every batch of events it
  // serves, and whatever sets it runs inside such a batch (or just before
  // the dispatcher sleeps, which then wakes it): no quit() is needed.
  auto finish = [&](bool ok) {
    result = ok;
    finished = true;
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
  // Found there, the dispatcher is woken, as it would otherwise sleep on.
  if (done) {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&]() {
                       check();
                       if (finished) QAbstractEventDispatcher::instance()->wakeUp();
                     });
  }

  // Data on the descriptor. The notifier is level-triggered: when done()
  // leaves the data unread, it is paused for a few milliseconds instead of
  // firing again at once, so an unread descriptor cannot spin the CPU.
  // The timers below are made only by the waits that need them: a wait for
  // the link's answer runs in every poll tick and seldom pauses.
  QPointer<QSocketNotifier> notifier;
  std::optional<QTimer> resume;
  if (fd >= 0 && done) {
    notifier = notifierFor(fd);
    QObject::connect(notifier.data(), &QSocketNotifier::activated, &loop, [&]() {
      if (finished || waitDepth != depth || !notifier) return;
      check();
      if (finished) return;
      if (fdReadable(fd)) {
        notifier->setEnabled(false);
        if (!resume) {
          resume.emplace();
          resume->setSingleShot(true);
          QObject::connect(&*resume, &QTimer::timeout, &loop, [&]() {
            if (!finished && waitDepth == depth && notifier) notifier->setEnabled(true);
          });
        }
        resume->start(2);
      }
    });
    activeNotifier = notifier;
  }

  // Without a descriptor, done() may turn true through something that
  // raises no event here (another thread, the clock): look every few ms.
  std::optional<QTimer> lookAgain;
  if (fd < 0 && done && lookOnClock) {
    lookAgain.emplace();
    QObject::connect(&*lookAgain, &QTimer::timeout, &loop, check);
    lookAgain->start(2);
  }

  // Events already waiting are served at least once, whatever the time.
  // With time left the loop serves them, and looks at the condition before
  // it first sleeps; looking here too would only repeat that.
  if (!done || monotonicMicros() >= deadline) {
    loop.processEvents(QEventLoop::AllEvents);
    check();
  }
  // The nested loop, run by hand as exec() would run it, so that the waits
  // that end in a notifier or a timer need no quit() and no wake-up. Once
  // the application quits, the dispatcher no longer sleeps and a pass that
  // served nothing returns at once: the wait then lasts its time in short
  // slices between which it serves events, as a wait must.
  bool byHand = false;
  while (!finished) {
    if (loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::EventLoopExec)) continue;
    if (finished || waitDepth != depth) continue;
    byHand = true;
    if (plainWait(done, std::min(deadline, monotonicMicros() + 5000.0), fd) && done) {
      finish(true);
    } else if (monotonicMicros() >= deadline) {
      finish(false);
    }
  }
  // Serving events by hand clears the dispatcher's note that the loops are
  // to end; without it put back, the application's own loop would go to
  // sleep once more instead of returning.
  if (byHand) QAbstractEventDispatcher::instance()->interrupt();
  // The deadline may have cut the wait short while an inner wait ran.
  if (!result && done && done()) result = true;

  activeNotifier = outerNotifier;
  if (outerNotifier && !outerNotifier->isEnabled()) outerNotifier->setEnabled(true);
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
    plainWait({}, monotonicMicros() + std::max(micros, 0.0), -1);
  }
}

bool waitUntil(const std::function<bool()>& done, double timeoutMicros, int fd) {
  if (std::isnan(timeoutMicros)) timeoutMicros = 0;
  if (!done) {
    waitMicros(timeoutMicros);
    return false;
  }
  if (haveEventLoop()) return eventLoopWait(done, timeoutMicros, fd);
  return plainWait(done, monotonicMicros() + std::max(timeoutMicros, 0.0), fd);
}

void forgetDescriptor(int fd) {
  auto it = notifiers.find(fd);
  if (it == notifiers.end()) return;
  QSocketNotifier* n = it->second.data();
  notifiers.erase(it);
  if (n == nullptr) return;
  // A wait may still hold it (this may run inside one): it stops listening
  // now and goes once the events are served.
  n->setEnabled(false);
  n->deleteLater();
}

bool waitForEvents(const std::function<bool()>& done, double timeoutMicros) {
  if (std::isnan(timeoutMicros)) timeoutMicros = 0;
  if (!done || !haveEventLoop()) return waitUntil(done, timeoutMicros);
  return eventLoopWait(done, timeoutMicros, -1, false);
}

}  // namespace platform
