#pragma once
// Monotonic time for every program: the microsecond clock of the waits, the
// bridge's timing and the time-outs.
#include <cstdint>

namespace platform {

// Microseconds since an arbitrary origin fixed at the first call; never goes
// back and never wraps within a run.
double monotonicMicros();

// Seconds since local midnight (the seconds-of-day timer), with fractions.
double secondsOfDay();

// A real sleep of the thread (the bridge and programs without an event loop).
void sleepMicros(double micros);
// The same until the clock above reaches `deadline`: one sleep on an
// absolute deadline, which signals that interrupt it cannot stretch.
void sleepUntilMicros(double deadline);

}  // namespace platform
