// The locks nodes take on shared files, and appends cut back after a short
// write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

using Clock = std::chrono::steady_clock;

class FileLockTest : public ::testing::Test {
 protected:
  FileLockTest() {
    EXPECT_EQ(WriteWholeFile({}, path_, std::string(100, 'x')), 0);
    EXPECT_EQ(holder_.OpenNative(path_, OpenMode::kReadWrite), 0);
    EXPECT_EQ(other_.OpenNative(path_, OpenMode::kReadWrite), 0);
  }
  uint64_t SizeOnDisk() {
    File file;
    uint64_t size = 0;
    EXPECT_EQ(file.OpenNative(path_, OpenMode::kRead), 0);
    EXPECT_EQ(file.Size(&size), 0);
    return size;
  }

  fixture::TempDir dir_;
  std::string path_ = dir_.path() + "SHARED.DAT";
  File holder_;  // two opens of one file exclude each other as two nodes do
  File other_;
};

TEST_F(FileLockTest, LockedBytesAreRefusedAfterTheWaitAndOthersAreFree) {
  struct Case {
    uint64_t offset, length;  // what the holder locks; length 0: to the end
    uint64_t asked_offset, asked_length;
    bool granted;
  };
  const Case cases[] = {
      {10, 5, 0, 10, true},    // the bytes before
      {10, 5, 15, 5, true},    // the bytes after
      {10, 5, 14, 1, false},   // the last byte of the record
      {10, 5, 0, 0, false},    // the whole file
      {0, 0, 5000, 1, false},  // a whole-file lock covers what the file grows to
      {0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length) + " against " +
                 std::to_string(c.asked_offset) + "+" + std::to_string(c.asked_length));
    FileLock held;
    ASSERT_EQ(held.Acquire(holder_, c.offset, c.length), 0);
    const Clock::time_point start = Clock::now();
    const int result = other_.Lock(c.asked_offset, c.asked_length, 100);
    if (c.granted) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(other_.Unlock(c.asked_offset, c.asked_length), 0);
    } else {
      EXPECT_EQ(result, kLockViolation);
      EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    }
  }
  // Every hold released at the end of its scope.
  EXPECT_EQ(other_.Lock(0, 0, 0), 0);
}

TEST_F(FileLockTest, AWaiterGetsTheLockSoonAfterItIsReleased) {
  FileLock held;
  ASSERT_EQ(held.Acquire(holder_), 0);
  std::thread releaser([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.Release();
  });
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(other_.Lock(0, 0), 0);
  const auto waited = Clock::now() - start;
  releaser.join();
  EXPECT_GE(waited, std::chrono::milliseconds(40));
  EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(FileLockTest, ClosingTheFileOrTheEndOfItsProcessReleasesTheLock) {
  ASSERT_EQ(holder_.Lock(0, 0), 0);
  EXPECT_EQ(other_.Lock(0, 0, 0), kLockViolation);
  ASSERT_EQ(holder_.Close(), 0);
  EXPECT_EQ(other_.Lock(0, 0, 0), 0);
  ASSERT_EQ(other_.Unlock(0, 0), 0);

  // A node killed while it holds the lock holds it no longer.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t node = fork();
  ASSERT_GE(node, 0);
  if (node == 0) {
    File file;
    if (file.OpenNative(path_, OpenMode::kReadWrite) != 0 || file.Lock(0, 0) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(other_.Lock(0, 0, 50), kLockViolation);
  kill(node, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(node, &status, 0), node);
  EXPECT_EQ(other_.Lock(0, 0, 0), 0);
}

TEST_F(FileLockTest, LocksNeedAFileOpenForWriting) {
  File reader;
  ASSERT_EQ(reader.OpenNative(path_, OpenMode::kRead), 0);
  EXPECT_EQ(reader.Lock(0, 0), 6);
  File closed;
  EXPECT_EQ(closed.Lock(0, 0), 103);
  FileLock lock;
  EXPECT_EQ(lock.Acquire(closed), 103);
  EXPECT_FALSE(lock.held());
}

// A file size limit makes the kernel write only part of an append, as a
// full disk does. It is set in a child, where it ends with the child.
TEST_F(FileLockTest, AShortAppendIsCutBackToWhereItBegan) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{120, 120};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    File file;
    if (file.OpenNative(path_, OpenMode::kReadWrite) != 0) _exit(11);
    const std::string bytes(50, 'y');
    uint64_t landed = 0;
    if (file.AppendOrCutBack(bytes.data(), bytes.size(), &landed) != 101) _exit(12);
    if (landed != 100) _exit(13);
    // The plain append leaves what went out.
    if (file.Append(bytes.data(), bytes.size(), &landed) != 101) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(SizeOnDisk(), 120u);

  ASSERT_EQ(holder_.Truncate(100), 0);
  uint64_t landed = 0;
  EXPECT_EQ(holder_.AppendOrCutBack("abc", 3, &landed), 0);
  EXPECT_EQ(landed, 100u);
  EXPECT_EQ(SizeOnDisk(), 103u);
}

}  // namespace
}  // namespace ks::platform
