// The local clock.
//
// Dates are the fields of local time (no time-zone arithmetic on top). The
// door reads the clock through this interface so that tests can pass a fake
// one; end-to-end tests fix the system clock with faketime instead.
#pragma once

#include <cstdint>

namespace ks::platform {

// A moment of the calendar, to the second.
struct DateTimeFields {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const DateTimeFields&) const = default;
};

// The clock's reading: the calendar moment with its weekday and millisecond.
struct LocalTime : DateTimeFields {
  int weekday = 4;  // 0 = Sunday; 1 January 1970 was a Thursday
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // A steadily rising count of milliseconds, for measuring waits.
  virtual int64_t MonotonicMs() = 0;
  virtual void SleepMs(int milliseconds) = 0;
};

// CLOCK_MONOTONIC in milliseconds: what SystemClock::MonotonicMs reads, for
// the platform's own waits that run without a Clock.
int64_t SteadyMs();

// The machine's clock.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t MonotonicMs() override;
  void SleepMs(int milliseconds) override;
};

// The clock of this process.
Clock& SystemClockInstance();

}  // namespace ks::platform
