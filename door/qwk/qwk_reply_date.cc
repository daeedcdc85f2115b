/*
 * Checks the shape of both fields, then turns their digits into numbers and checks the ranges, the
 * day last because its limit depends on month and year.
 */
#include "door/qwk/qwk_reply_date.h"

#include "common/util/date_time.h"

namespace ks {

namespace {

// The two digits at `at`, or -1.
int TwoDigits(std::string_view text, size_t at) {
  if (at + 2 > text.size()) return -1;
  const char tens = text[at];
  const char ones = text[at + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be known to lie in 1..12, as it indexes the table.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDateSeparator(char c) { return c == '-' || c == '/'; }

}  // namespace

std::optional<int32_t> QwkReplyWrittenAt(std::string_view date, std::string_view time) {
  // The exact lengths come first because the separator checks index straight into both fields.
  if (date.size() != 8 || time.size() != 5) return std::nullopt;
  if (!IsDateSeparator(date[2]) || !IsDateSeparator(date[5]) || time[2] != ':') {
    return std::nullopt;
  }
  const int month = TwoDigits(date, 0);
  const int day = TwoDigits(date, 3);
  const int short_year = TwoDigits(date, 6);
  const int hour = TwoDigits(time, 0);
  const int minute = TwoDigits(time, 3);
  // The lower bounds also turn away the -1 of TwoDigits; a day of -1 is caught below, once the
  // year tells whether February has 29 days.
  if (month < 1 || month > 12 || short_year < 0 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    return std::nullopt;
  }
  const int year = short_year >= 70 ? 1900 + short_year : 2000 + short_year;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return SecondsOf(year, month, day, hour, minute, 0);
}

}  // namespace ks
