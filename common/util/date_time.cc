/*
 * Converts between calendar fields and counts of seconds or days by two separate routes. Days,
 * SecondsOf and SplitSeconds use month tables, start at 1970 and serve the 32-bit counts, where
 * out-of-range values are held to a limit. DateOfDay and DayOfDate use arithmetic on 400-year eras
 * and also reach back before 1970. The text functions split the count first and then format its
 * fields. No state is kept: the present time comes from the clock passed in.
 */
#include "common/util/date_time.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/util/text.h"

namespace ks {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kCommonYearSeconds = 31536000;
constexpr int32_t kLeapYearSeconds = 31622400;

// Days before the end of month m (index m - 1).
constexpr int kMonthEndCommon[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kMonthEndLeap[12] = {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
// Days before the start of month m in a common year.
constexpr int kMonthStartCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Leap years from year 1 to `year` inclusive.
int64_t LeapYearsThrough(int64_t year) { return year / 4 - year / 100 + year / 400; }

// Adds whole years, then months, then days: 1 March 1972 is 730 + 1 (leap day) + 59 + 0 = 790. The
// day is not limited, so a day past the month's end runs on into the next month.
int64_t Days(int year, int month, int day) {
  month = std::clamp(month, 1, 12);
  int64_t days = 0;
  if (year > 1970) {
    // 365 for each year from 1970 to year - 1, plus one for each leap year.
    days = 365 * (static_cast<int64_t>(year) - 1970) + LeapYearsThrough(year - 1) -
           LeapYearsThrough(1969);
  }
  if (IsLeapYear(year) && month >= 3) ++days;
  return days + kMonthStartCommon[month - 1] + (static_cast<int64_t>(day) - 1);
}

// Limits before narrowing; a bare cast would turn a date past 2038 into a negative count.
int32_t Held(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysSince1970(int year, int month, int day) { return Held(Days(year, month, day)); }

int32_t SecondsOf(int year, int month, int day, int hour, int minute, int second) {
  int64_t seconds = ((Days(year, month, day) * 24 + hour) * 60 + minute) * 60 + second;
  return Held(seconds);
}

int32_t NowSeconds(platform::Clock& clock) { return NowSecondsAndWeekday(clock).seconds; }

SecondsAndWeekday NowSecondsAndWeekday(platform::Clock& clock) {
  // The clock is read once, so the seconds and the weekday cannot fall on different sides of
  // midnight.
  platform::LocalTime now = clock.Now();
  return {SecondsOf(now.year, now.month, now.day, now.hour, now.minute, now.second), now.weekday};
}

DateTimeFields SplitSeconds(int32_t seconds) {
  // The loop counts up from the default year of DateTimeFields, which therefore has to be 1970.
  DateTimeFields fields;
  int32_t rest = std::max<int32_t>(seconds, 0);
  for (;;) {
    int32_t length = IsLeapYear(fields.year) ? kLeapYearSeconds : kCommonYearSeconds;
    if (rest < length) break;
    rest -= length;
    ++fields.year;
  }
  int day_of_year = rest / kSecondsPerDay;  // 0 = 1 January
  rest -= day_of_year * kSecondsPerDay;
  const int* month_end = IsLeapYear(fields.year) ? kMonthEndLeap : kMonthEndCommon;
  // Day 59 (counted from 0) of a leap year passes 31 but not 60, giving February, 59 - 31 + 1 =
  // 29. In a common year it passes 59 as well and becomes 1 March.
  int month = 0;
  while (month_end[month] <= day_of_year) ++month;  // the year's last end is beyond any day
  fields.month = month + 1;
  fields.day = day_of_year - (month == 0 ? 0 : month_end[month - 1]) + 1;
  fields.hour = rest / 3600;
  fields.minute = rest % 3600 / 60;
  fields.second = rest % 60;
  return fields;
}

CivilDay DateOfDay(int64_t days) {
  // Days counted from 1 March of year 0, in eras of 400 years, so that the
  // leap day ends each counted year.
  const int64_t z = days + 719468;
  // Division drops the fraction towards zero, so negative values are shifted first to round down:
  // z = -1 gives era -1 and day_of_era 146096, never a negative day.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
  // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March on have 153 days. Day 31 gives (155 + 2) / 153 = 1, April, and the day
  // below is 31 - 31 + 1 = 1.
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
  CivilDay date;
  date.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  date.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a counted year that began in March, so they belong to the next
  // calendar year.
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int64_t DayOfDate(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  // The same month formula run backwards; 29 February is month 11 from March, 337 + 28 = 365, the
  // last day of the counted year.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilDay DateOfSeconds(int64_t seconds) {
  // Rounds down for negative counts too: -1 and -86400 both give day -1, and -86401 gives -2.
  const int64_t days =
      seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
  return DateOfDay(days);
}

std::string DateTimeText(int32_t seconds) {
  DateTimeFields f = SplitSeconds(seconds);
  return ZeroPad(f.day, 2) + " " + kMonthNames[f.month - 1] + " " + ZeroPad(f.year, 2) + "  " +
         ZeroPad(f.hour, 2) + ":" + ZeroPad(f.minute, 2) + ":" + ZeroPad(f.second, 2);
}

// Writes exactly kShortDateTimeLength characters and no terminating zero, so the caller has to
// carry the length.
void ShortDateTimeChars(int32_t seconds, char out[kShortDateTimeLength]) {
  const DateTimeFields f = SplitSeconds(seconds);
  const auto two = [](char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
  };
  two(out, f.day);
  out[2] = ' ';
  std::memcpy(out + 3, kMonthNames[f.month - 1], 3);
  out[6] = ' ';
  two(out + 7, f.year % 100);
  out[9] = ' ';
  out[10] = ' ';
  two(out + 11, f.hour);
  out[13] = ':';
  two(out + 14, f.minute);
  out[16] = ':';
  two(out + 17, f.second);
}

std::string ShortDateTimeText(int32_t seconds) {
  char text[kShortDateTimeLength];
  ShortDateTimeChars(seconds, text);
  return std::string(text, sizeof text);
}

void DelayMs(platform::Clock& clock, int milliseconds) { clock.SleepMs(milliseconds); }

}  // namespace ks
