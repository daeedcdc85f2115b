/*
 * Checks index file names, the bytes of single records, and whole files written through
 * QwkIndexFile and read back. QwkIndexOf is first pinned to literal bytes and then serves as the
 * measure for the file's own way of building records. The last test writes enough records to go
 * through more than one write.
 */
#include "door/qwk/qwk_index.h"

#include <gtest/gtest.h>

#include "common/platform/file.h"
#include "door/qwk/mbf.h"
#include "tests/fixture/random.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

TEST(QwkIndexTest, FileNames) {
  struct Case {
    uint16_t conference;
    std::string name;
  };
  const Case cases[] = {
      {0, "000.NDX"},   {7, "007.NDX"},     {42, "042.NDX"},
      {300, "300.NDX"}, {1234, "1234.NDX"}, {65535, "65535.NDX"},
  };
  for (const Case& c : cases) EXPECT_EQ(QwkIndexName(c.conference), c.name);
}

TEST(QwkIndexTest, RecordIsTheBlockNumberAndTheLowByteOfTheConference) {
  // The view needs its length of 5, as the first zero byte would otherwise end the string. Block 2
  // is 0.5 times 2 to the power 2, which gives the exponent byte 0x82 and an empty mantissa.
  EXPECT_EQ(QwkIndexOf(2, 300).view(), std::string_view("\x00\x00\x00\x82\x2C", 5));
  EXPECT_EQ(QwkIndexOf(5, 7).view(), std::string_view("\x00\x00\x20\x83\x07", 5));
}

// The bytes the writer's index file gets: the pinned records above, and
// QwkIndexOf's records for block numbers of every size, in order.
TEST(QwkIndexTest, FileHoldsTheRecordsOfQwkIndexOf) {
  fixture::TempDir dir;
  platform::DriveMap drives;
  const std::string name = dir.path() + "007.NDX";
  QwkIndexFile index;
  ASSERT_EQ(index.Create(drives, name), 0);
  index.Add(2, 300);
  index.Add(5, 7);
  std::string expected("\x00\x00\x00\x82\x2C\x00\x00\x20\x83\x07", 10);
  fixture::Random random(5);
  for (int n = 0; n < 2000; ++n) {
    // Shifting by 0 to 63 bits before the cut to 32 gives small block numbers as well as large
    // ones.
    const uint32_t block = static_cast<uint32_t>(random.Next() >> random.Below(64));
    const uint16_t conference = static_cast<uint16_t>(random.Next());
    index.Add(block, conference);
    expected += QwkIndexOf(block, conference).view();
  }
  // The 2002 records take only 10010 bytes, so none reaches the disk before this call.
  index.Close();
  std::string contents;
  ASSERT_EQ(platform::ReadWholeFile(drives, name, &contents), 0);
  EXPECT_EQ(contents, expected);
}

TEST(QwkIndexTest, FileHoldsEveryRecordInOrder) {
  fixture::TempDir dir;
  platform::DriveMap drives;
  const std::string name = dir.path() + "300.NDX";
  QwkIndexFile index;
  ASSERT_EQ(index.Create(drives, name), 0);
  // Past the size at which the collected records are written out.
  const uint32_t count = 100000;
  // These are 500000 bytes: the first 262145 are written during the loop and the other 237855 by
  // Close, so a wrong offset for the second piece would show below.
  for (uint32_t n = 0; n < count; ++n) index.Add(2 + 3 * n, 300);
  index.Close();
  std::string contents;
  ASSERT_EQ(platform::ReadWholeFile(drives, name, &contents), 0);
  // The size is settled first, so that each substr below finds a full record.
  ASSERT_EQ(contents.size(), size_t{count} * QwkIndexRec::kSize);
  for (uint32_t n = 0; n < count; n += 997) {
    QwkIndexRec rec(contents.substr(n * QwkIndexRec::kSize, QwkIndexRec::kSize));
    MbfSingle mbf;
    const std::string block = rec.Get(QwkIndexRec::Block);
    std::copy(block.begin(), block.end(), mbf.begin());
    // The largest number, 299999, fits the 24-bit mantissa of an MBF single, so it comes back
    // exactly.
    EXPECT_EQ(DecodeMbfSingle(mbf), 2 + 3 * n);
    EXPECT_EQ(rec.Get(QwkIndexRec::Conference), 300 & 0xFF);
  }
}

}  // namespace
}  // namespace ks
