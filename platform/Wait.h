#pragma once
// Waits that keep the interface alive: they serve GUI and timer events in a
// nested event loop while they wait, and sleep rather than spin. Without a
// QCoreApplication they are plain sleeps.
#include <functional>

namespace platform {

// Serves pending events once, without blocking (the event pump).
void pumpEvents();

// Serves events until `micros` have passed. Serves events at least once.
void waitMicros(double micros);

// Serves events until `done()` is true or `timeoutMicros` have passed; wakes
// on any served event, on data arriving on `fd` (when fd >= 0) and on the
// deadline. Returns true when `done()` became true.
bool waitUntil(const std::function<bool()>& done, double timeoutMicros, int fd = -1);

// As waitUntil without a descriptor, for a `done()` that only the events
// served here can turn true (a click, a close): it is looked at after each
// batch of events, never on a clock, so a long wait costs no wake-ups.
bool waitForEvents(const std::function<bool()>& done, double timeoutMicros);

// A descriptor waitUntil() watched is about to be closed: it is watched no
// longer (a closed descriptor would wake every wait).
void forgetDescriptor(int fd);

}  // namespace platform
