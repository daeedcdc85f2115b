#include "common/platform/wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace ks::platform {
namespace {

class WaitTest : public ::testing::Test {
 protected:
  WaitTest() {
    EXPECT_EQ(pipe(quiet_), 0);
    EXPECT_EQ(pipe(busy_), 0);
    EXPECT_EQ(write(busy_[1], "x", 1), 1);
  }
  ~WaitTest() override {
    for (int fd : {quiet_[0], quiet_[1], busy_[0], busy_[1]}) close(fd);
  }
  int quiet_[2];
  int busy_[2];
};

// The bits follow the positions of the entries, skipped ones (-1) included,
// so a caller tells its sides apart by where it put them.
TEST_F(WaitTest, WhichNamesTheReadyEntriesByPosition) {
  EXPECT_EQ(WaitReadableWhich({quiet_[0], busy_[0]}, 1000), 2u);
  EXPECT_EQ(WaitReadableWhich({busy_[0], quiet_[0]}, 1000), 1u);
  EXPECT_EQ(WaitReadableWhich({-1, busy_[0]}, 1000), 2u);
  EXPECT_EQ(WaitReadableWhich({busy_[0], -1, busy_[0]}, 1000), 5u);
  EXPECT_TRUE(WaitReadable({quiet_[0], busy_[0]}, 1000));
}

TEST_F(WaitTest, NothingReadyOrNothingToWaitOnIsZero) {
  EXPECT_EQ(WaitReadableWhich({quiet_[0]}, 10), 0u);
  EXPECT_EQ(WaitReadableWhich({-1, -1}, 10), 0u);
  EXPECT_FALSE(WaitReadable({quiet_[0]}, 10));
}

// A closed writer is an end of file: ready, so the reader finds out.
TEST_F(WaitTest, EndOfFileIsReady) {
  close(quiet_[1]);
  quiet_[1] = -1;
  EXPECT_EQ(WaitReadableWhich({-1, quiet_[0]}, 1000), 2u);
}

}  // namespace
}  // namespace ks::platform
