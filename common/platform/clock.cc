/*
 * Reads the system's clocks: the wall clock split into local calendar fields, and the monotonic
 * clock as milliseconds for waits, which a change of the wall clock does not move.
 */
#include "common/platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>

namespace ks::platform {

LocalTime SystemClock::Now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  struct tm fields;
  localtime_r(&seconds, &fields);
  LocalTime now;
  now.year = fields.tm_year + 1900;
  now.month = fields.tm_mon + 1;
  now.day = fields.tm_mday;
  now.hour = fields.tm_hour;
  now.minute = fields.tm_min;
  // A leap second can be reported as 60; it is held at 59.
  now.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  now.weekday = fields.tm_wday;
  now.millisecond = static_cast<int>(tv.tv_usec / 1000);
  return now;
}

int64_t SteadyMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SystemClock::MonotonicMs() { return SteadyMs(); }

void SystemClock::SleepMs(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec ts {
    milliseconds / 1000, (milliseconds % 1000) * 1000000L
  };
  // An interrupted nanosleep writes the time left into ts, so the next round sleeps just the rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

Clock& SystemClockInstance() {
  static SystemClock clock;
  return clock;
}

}  // namespace ks::platform
