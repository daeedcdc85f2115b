// Calendar arithmetic on seconds since 1 January 1970 00:00 local time.
//
// The host stores message dates and lastread pointers as such a 32-bit count
// of the local clock's fields, without time zone or daylight saving.
#pragma once

#include <cstdint>
#include <string>

#include "common/platform/clock.h"

namespace ks {

// Divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);
// Days from 1 January 1970 to the date. Years before 1970 count no days; a
// month outside 1..12 is taken as the nearest of them.
int32_t DaysSince1970(int year, int month, int day);
// ((days x 24 + hour) x 60 + minute) x 60 + second, with the days of
// DaysSince1970; held to the 32-bit range (dates past 2038 give the largest).
int32_t SecondsOf(int year, int month, int day, int hour, int minute, int second);

// SecondsOf the clock's present date and time.
int32_t NowSeconds(platform::Clock& clock);
struct SecondsAndWeekday {
  int32_t seconds = 0;
  int weekday = 0;  // 0 = Sunday
};
SecondsAndWeekday NowSecondsAndWeekday(platform::Clock& clock);

using platform::DateTimeFields;
// The exact inverse of SecondsOf. A negative count is taken as 0.
DateTimeFields SplitSeconds(int32_t seconds);
// The calendar date of day `days` since 1 January 1970 (0); negative days lie
// before it, as birth dates do.
struct CivilDay {
  int year = 1970;
  int month = 1;
  int day = 1;
};
CivilDay DateOfDay(int64_t days);
// The inverse of DateOfDay: the day number of a date, before 1970 negative.
int64_t DayOfDate(int year, int month, int day);
// The date of a count of seconds since 1970, negative ones included.
CivilDay DateOfSeconds(int64_t seconds);
// "DD Mon YYYY  HH:MM:SS": 0 gives "01 Jan 1970  00:00:00".
std::string DateTimeText(int32_t seconds);
// The same with the year modulo 100 in two digits: "DD Mon YY  HH:MM:SS"
// (19 characters), 0 giving "01 Jan 70  00:00:00".
std::string ShortDateTimeText(int32_t seconds);
// The same 19 characters into `out`, without making a string.
inline constexpr size_t kShortDateTimeLength = 19;
void ShortDateTimeChars(int32_t seconds, char out[kShortDateTimeLength]);

// Waits `milliseconds` on the clock.
void DelayMs(platform::Clock& clock, int milliseconds);

}  // namespace ks
