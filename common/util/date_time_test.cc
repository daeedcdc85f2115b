/*
 * Checks the calendar functions against known dates, against the fake clock's own conversion day
 * by day, and at the edges of their ranges. Where a function has an inverse, the same cases run
 * both ways, so the two cannot drift apart unnoticed. The clock is a fake set to a chosen second,
 * which keeps the results independent of the machine's date.
 */
#include "common/util/date_time.h"

#include <gtest/gtest.h>

#include "tests/fixture/fake_clock.h"

namespace ks {
namespace {

// Both exceptions are covered: 1900 and 2100 divide by 100 and are common years, while 2000
// divides by 400 and is a leap year.
TEST(DateTimeTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(1972));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1970));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(DateTimeTest, KnownDates) {
  struct Case {
    int32_t seconds;
    DateTimeFields fields;
  };
  // Many cases sit in pairs on either side of a month's or year's end, where an error of one in
  // the month tables would show. 68169600 is 789 days, 730 for two years plus 59, and so 29
  // February 1972.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {2678400, {1970, 2, 1, 0, 0, 0}},  // not 32 January
      {2678399, {1970, 1, 31, 23, 59, 59}},
      {31535999, {1970, 12, 31, 23, 59, 59}},
      {31536000, {1971, 1, 1, 0, 0, 0}},
      {68169600, {1972, 2, 29, 0, 0, 0}},
      {68256000, {1972, 3, 1, 0, 0, 0}},
      {94694399, {1972, 12, 31, 23, 59, 59}},  // the leap year's 366th day
      {94694400, {1973, 1, 1, 0, 0, 0}},
      {852451449, {1997, 1, 5, 8, 4, 9}},
      {946684800, {2000, 1, 1, 0, 0, 0}},
      {951782400, {2000, 2, 29, 0, 0, 0}},
      {951868800, {2000, 3, 1, 0, 0, 0}},
      {978307199, {2000, 12, 31, 23, 59, 59}},
      {2147483647, {2038, 1, 19, 3, 14, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(SplitSeconds(c.seconds), c.fields);
    const DateTimeFields& f = c.fields;
    // The way back has to give the same count, not merely a plausible date.
    EXPECT_EQ(SecondsOf(f.year, f.month, f.day, f.hour, f.minute, f.second), c.seconds);
  }
  EXPECT_EQ(DaysSince1970(1972, 3, 1), 790);
  EXPECT_EQ(DaysSince1970(1970, 1, 1), 0);
  EXPECT_EQ(SecondsOf(2000, 1, 1, 0, 0, 0), 946684800);
}

// Every day from 1970 to 2037 against an independent civil-date conversion,
// at the first and the last second of the day.
TEST(DateTimeTest, SplitSecondsInvertsSecondsOfEveryDay) {
  // Day 24855 is left out because its last second, 2147558399, no longer fits in 32 bits.
  for (int64_t day = 0; day < 24855; ++day) {
    for (int64_t second : {day * 86400, day * 86400 + 86399}) {
      // FieldsOf is given milliseconds; the 64-bit loop variable keeps the product from
      // overflowing.
      platform::LocalTime civil = fixture::FakeClock::FieldsOf(second * 1000);
      DateTimeFields expected{civil.year, civil.month,  civil.day,
                              civil.hour, civil.minute, civil.second};
      DateTimeFields split = SplitSeconds(static_cast<int32_t>(second));
      ASSERT_EQ(split, expected) << second;
      ASSERT_EQ(
          SecondsOf(split.year, split.month, split.day, split.hour, split.minute, split.second),
          second);
    }
  }
}

TEST(DateTimeTest, OutOfRangeInputIsHeld) {
  // Past the 32-bit count: the largest, never a wrapped negative date.
  EXPECT_EQ(SecondsOf(2040, 1, 1, 0, 0, 0), 2147483647);
  // The largest year an int holds gives about 6.8 x 10^16 seconds, which fits the 64-bit sum and
  // is only then held.
  EXPECT_EQ(SecondsOf(2147483647, 12, 31, 23, 59, 59), 2147483647);
  // A month from a damaged record does not read outside the tables.
  EXPECT_EQ(DaysSince1970(1970, 13, 1), DaysSince1970(1970, 12, 1));
  // Month 0 is taken as January, so the result is day 0.
  EXPECT_EQ(DaysSince1970(1970, 0, 1), 0);
  // A negative count is the start of the calendar.
  EXPECT_EQ(SplitSeconds(-1), (DateTimeFields{1970, 1, 1, 0, 0, 0}));
  // The smallest 32-bit value is written as a difference because 2147483648 is no int literal.
  EXPECT_EQ(SplitSeconds(-2147483647 - 1), (DateTimeFields{1970, 1, 1, 0, 0, 0}));
}

TEST(DateTimeTest, DateTimeText) {
  EXPECT_EQ(DateTimeText(0), "01 Jan 1970  00:00:00");
  EXPECT_EQ(DateTimeText(852451449), "05 Jan 1997  08:04:09");
  EXPECT_EQ(DateTimeText(978307199), "31 Dec 2000  23:59:59");
  // Adds 47100 seconds to the midnight that begins the leap day.
  EXPECT_EQ(DateTimeText(951782400 + 13 * 3600 + 5 * 60), "29 Feb 2000  13:05:00");
}

TEST(DateTimeTest, ShortDateTimeTextKeepsTwoDigitsOfTheYear) {
  EXPECT_EQ(ShortDateTimeText(0), "01 Jan 70  00:00:00");
  // 2001 modulo 100 is 1, which has to appear as "01" to keep the text at 19 characters.
  EXPECT_EQ(ShortDateTimeText(SecondsOf(2001, 3, 7, 14, 5, 9)), "07 Mar 01  14:05:09");
  EXPECT_EQ(ShortDateTimeText(978307199), "31 Dec 00  23:59:59");
  EXPECT_EQ(ShortDateTimeText(SecondsOf(1999, 12, 31, 0, 0, 0)), "31 Dec 99  00:00:00");
}

TEST(DateTimeTest, NowAndDelayUseTheGivenClock) {
  fixture::FakeClock clock(852451449);  // Sunday 5 January 1997 08:04:09
  EXPECT_EQ(NowSeconds(clock), 852451449);
  SecondsAndWeekday now = NowSecondsAndWeekday(clock);
  EXPECT_EQ(now.seconds, 852451449);
  EXPECT_EQ(now.weekday, 0);
  DelayMs(clock, 1500);
  EXPECT_EQ(clock.slept_ms(), 1500);
  // The 1500 ms slept have moved the clock on, but only the whole second shows in the count.
  EXPECT_EQ(NowSecondsAndWeekday(clock).seconds, 852451450);
  clock.SetSeconds(852451449 + 86400);
  EXPECT_EQ(NowSecondsAndWeekday(clock).weekday, 1);
}

TEST(DateTimeTest, DayNumbersOnBothSidesOf1970) {
  // The cases include both ends of 1901, the leap day that closes a 400-year era (11016) and the
  // day from which the eras are counted (-719468).
  struct Case {
    int64_t day;
    int year, month, day_of_month;
  } cases[] = {
      {0, 1970, 1, 1},      {-1, 1969, 12, 31},     {-3653, 1960, 1, 1},  {11016, 2000, 2, 29},
      {-25202, 1901, 1, 1}, {-24838, 1901, 12, 31}, {24855, 2038, 1, 19}, {-719468, 0, 3, 1},
  };
  for (const Case& c : cases) {
    const CivilDay date = DateOfDay(c.day);
    EXPECT_EQ(date.year, c.year) << c.day;
    EXPECT_EQ(date.month, c.month) << c.day;
    EXPECT_EQ(date.day, c.day_of_month) << c.day;
    EXPECT_EQ(DayOfDate(c.year, c.month, c.day_of_month), c.day);
  }
  // Seconds before 1970 belong to the day they fall in.
  EXPECT_EQ(DateOfSeconds(-1).day, 31);
  // -86400 is the first second of 31 December 1969; one second earlier is already the 30th.
  EXPECT_EQ(DateOfSeconds(-86400).day, 31);
  EXPECT_EQ(DateOfSeconds(-86401).day, 30);
}

}  // namespace
}  // namespace ks
