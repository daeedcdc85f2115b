#include "common/util/record_sweep.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// Records of 4 bytes "AAAA", "BBBB", ... and a partial one at the end, read
// through sweeps of blocks of 3 records: every record wherever a block
// begins or ends, in order and out of it, gives what RecordFile::Read gives.
TEST(RecordSweepTest, GivesWhatTheFileHoldsInAnyOrder) {
  fixture::TempDir dir;
  platform::DriveMap drives;
  const std::string name = dir.path() + "RECS.DAT";
  ASSERT_EQ(platform::WriteWholeFile(drives, name, "AAAABBBBCCCCDDDDEEEEFFFFGGGGHH"), 0);
  RecordFile file(4);
  ASSERT_EQ(file.Open(drives, name), 0);
  for (size_t block : {1, 3, 7, 256}) {
    RecordSweep sweep(file, block);
    for (uint64_t n : {0, 1, 2, 3, 4, 6, 5, 0, 2, 6, 3}) {
      Record swept(4), read(4);
      ASSERT_EQ(sweep.Read(n, &swept), 0) << block << " " << n;
      ASSERT_EQ(file.Read(n, &read), 0);
      EXPECT_EQ(swept.view(), read.view()) << block << " " << n;
    }
    // The partial record and those past it are missing, as for Read; the
    // record is left as it was.
    for (uint64_t n : {7, 8, 100}) {
      Record record(4, "zzzz");
      EXPECT_EQ(sweep.Read(n, &record), 100) << block << " " << n;
      EXPECT_EQ(record.view(), "zzzz");
    }
    Record record(4);
    ASSERT_EQ(sweep.Read(1, &record), 0) << block;
    EXPECT_EQ(record.view(), "BBBB");
  }
}

TEST(RecordSweepTest, AClosedFileIsAnError) {
  RecordFile file(4);
  RecordSweep sweep(file);
  Record record(4, "zzzz");
  EXPECT_NE(sweep.Read(0, &record), 0);
  EXPECT_EQ(record.view(), "zzzz");
}

}  // namespace
}  // namespace ks
