#include "platform/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

double nowMonotonicMicros() {
  timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Counting from the first call keeps the values small, so a double holds
// them to well below a microsecond for years of uptime.
double origin() {
  static const double value = nowMonotonicMicros();
  return value;
}

}  // namespace

double monotonicMicros() {
  const double start = origin();  // fixed before the clock is read
  return nowMonotonicMicros() - start;
}

double secondsOfDay() {
  timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local {};
  if (::localtime_r(&secs, &local) == nullptr) return 0.0;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(ts.tv_nsec) / 1e9;
}

void sleepUntilMicros(double deadline) {
  const double now = monotonicMicros();
  if (!(deadline > now)) return;  // also refuses NaN
  // Cap at a day: a wild value must not turn into a sleep without end.
  const double at = origin() + std::fmin(deadline, now + 86400e6);
  // An absolute deadline, so signals that interrupt the sleep do not make it
  // longer or shorter, and a sleep costs one call however it is woken.
  timespec ts {};
  const double seconds = std::floor(at / 1e6);
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = std::min(999999999L, static_cast<long>((at - seconds * 1e6) * 1000.0));
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void sleepMicros(double micros) {
  if (!(micros > 0)) return;  // also refuses NaN
  sleepUntilMicros(monotonicMicros() + micros);
}

}  // namespace platform
