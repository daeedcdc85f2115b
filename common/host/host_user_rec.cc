/*
 * Gives a user's birth date either as a date or as display text. Both methods first look at the
 * record's layout: where it has the seconds field they derive the date from that, otherwise they
 * use the stored text.
 */
#include "common/host/host_user_rec.h"

namespace ks {

namespace {

// Two decimal digits at `at` of `text`.
std::optional<int> TwoDigits(std::string_view text, size_t at) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (at + 2 > text.size() || !digit(text[at]) || !digit(text[at + 1])) return std::nullopt;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

std::string TwoDigitText(int value) {
  // Adding 100 before the second remainder keeps a negative value in 0..99, so both digits stay
  // digits: 1985 gives "85", -1 gives "99".
  value = ((value % 100) + 100) % 100;
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

std::optional<CivilDay> HostUserRec::BirthDate(int this_year) const {
  if (layout().BirthDateTime.offset != kAbsent) {
    return DateOfSeconds(Get(BirthDateTime));
  }
  const std::string text = Get(BirthDateText);
  const std::optional<int> month = TwoDigits(text, 0);
  const std::optional<int> day = TwoDigits(text, 3);
  const std::optional<int> yy = TwoDigits(text, 6);
  if (!month || !day || !yy) return std::nullopt;
  // With this_year 2024 the pivot is 24: "24" becomes 2024 and "25" becomes 1925.
  const int this_yy = this_year % 100;
  const int century = this_year - this_yy;
  return CivilDay{*yy <= this_yy ? century + *yy : century - 100 + *yy, *month, *day};
}

std::string HostUserRec::BirthDateShown() const {
  if (layout().BirthDateTime.offset == kAbsent) return Get(BirthDateText);
  const CivilDay date = DateOfSeconds(Get(BirthDateTime));
  return TwoDigitText(date.month) + "/" + TwoDigitText(date.day) + "/" + TwoDigitText(date.year);
}

}  // namespace ks
