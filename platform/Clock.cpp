#include "platform/Clock.h"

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

}  // namespace

double monotonicMicros() {
  // Counting from the first call keeps the values small, so a double holds
  // them to well below a microsecond for years of uptime.
  static const double origin = nowMonotonicMicros();
  return nowMonotonicMicros() - origin;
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

void sleepMicros(double micros) {
  if (!(micros > 0)) return;  // also refuses NaN
  // An absolute deadline, so signals that interrupt the sleep do not make it
  // longer or shorter.
  timespec deadline {};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  // Cap at a day: a wild value must not turn into a sleep without end.
  double capped = std::fmin(micros, 86400e6);
  long long whole = static_cast<long long>(capped);
  long long nanos = deadline.tv_nsec + (whole % 1000000) * 1000 +
                    static_cast<long long>((capped - static_cast<double>(whole)) * 1000.0);
  deadline.tv_sec += static_cast<time_t>(whole / 1000000 + nanos / 1000000000);
  deadline.tv_nsec = static_cast<long>(nanos % 1000000000);
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace platform
