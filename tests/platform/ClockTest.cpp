/*
 * Checks by real waiting that the microsecond clock and the sleep agree with each other, and that
 * the time of day stays in range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Clock.h"

TEST(Clock, MonotonicNeverGoesBackAndCountsMicroseconds) {
  double last = platform::monotonicMicros();
  EXPECT_GE(last, 0.0);
  for (int i = 0; i < 100000; ++i) {
    double now = platform::monotonicMicros();
    // Equal readings pass, since two calls may fall within one clock step.
    ASSERT_GE(now, last);
    last = now;
  }
  const double before = platform::monotonicMicros();
  platform::sleepMicros(20000);
  const double slept = platform::monotonicMicros() - before;
  EXPECT_GE(slept, 20000.0);
  EXPECT_LT(slept, 5e6);  // generous: a loaded machine may be slow to wake
}

TEST(Clock, SleepIgnoresNonPositiveAndNaN) {
  const double before = platform::monotonicMicros();
  platform::sleepMicros(0);
  // Taken without its sign this would sleep 5 s and break the 1 s limit below.
  platform::sleepMicros(-5e6);
  platform::sleepMicros(std::nan(""));
  EXPECT_LT(platform::monotonicMicros() - before, 1e6);
}

TEST(Clock, SecondsOfDayIsWithinADay) {
  const double s = platform::secondsOfDay();
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86401.0);  // a leap second may show as 86400.x
}
