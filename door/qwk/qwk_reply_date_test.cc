/*
 * Tests valid pairs against exact seconds, then malformed dates and times, each with a valid
 * partner so that the bad field alone causes the rejection.
 */
#include "door/qwk/qwk_reply_date.h"

#include <gtest/gtest.h>

#include "common/util/date_time.h"

namespace ks {
namespace {

TEST(QwkReplyDateTest, WellFormedFieldsGiveTheirMoment) {
  struct {
    const char* date;
    const char* time;
    int32_t seconds;
  } cases[] = {
      {"01-01-70", "00:00", 0},
      {"12-31-99", "23:59", 946684740},
      {"01-01-00", "00:00", 946684800},
      {"03/05/01", "12:00", 983793600},  // slashes as well
      {"02-29-24", "13:09", 1709212140},
      {"12-31-69", "23:59", SecondsOf(2069, 12, 31, 23, 59, 0)},  // past 2038: held
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QwkReplyWrittenAt(c.date, c.time), c.seconds) << c.date << " " << c.time;
  }
}

TEST(QwkReplyDateTest, AnythingElseGivesNothing) {
  // "1-1-1999" has the right length of eight and fails on its separators; "02-29-23" passes every
  // check but that of the day, as 2023 is no leap year.
  const char* dates[] = {"        ", "13-01-99", "00-10-99", "02-29-23", "04-31-99",
                         "1-1-1999", "01.01.99", "0a-01-99", "01-01-9",  "01-00-99"};
  for (const char* date : dates) EXPECT_FALSE(QwkReplyWrittenAt(date, "12:00")) << date;
  const char* times[] = {"     ", "24:00", "12:60", "12.00", "1:000", "12:0 "};
  for (const char* time : times) EXPECT_FALSE(QwkReplyWrittenAt("01-01-99", time)) << time;
}

}  // namespace
}  // namespace ks
