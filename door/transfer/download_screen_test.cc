#include "door/transfer/download_screen.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(DownloadScreenTest, EstimatedTimeCountsHundredthsOfAMinute) {
  struct Case {
    uint64_t size;
    int32_t rate;
    int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {86400, 9600, 90, "1:50"},  // 86400 x 8 / 9600 / 0.8
      {0, 9600, 0, "0:00"},       // an empty packet
      {123456, 0, 0, "0:00"},     // a local caller
      {3000, 2400, 12, "0:20"},   // 12.5 seconds, cut to 12
      {35400, 6000, 59, "0:98"},  // 59 seconds: 98 hundredths
      {21600, 360, 600, "10:00"}, {4000000000ULL, 300, 133333333, "2222222:21"},  // no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EstimatedSeconds(c.size, c.rate), c.seconds) << c.size << " at " << c.rate;
    EXPECT_EQ(EstimatedTimeText(c.seconds), c.text) << c.seconds;
  }
}

}  // namespace
}  // namespace ks
