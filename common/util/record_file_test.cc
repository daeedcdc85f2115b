/*
 * Checks RecordFile against real files in a temporary directory, using 4-byte records so that
 * offsets can be read off the literals. Tests of an existing file begin with Make, which writes it
 * and opens file_; Contents then reads the whole file back by name.
 */
#include "common/util/record_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

class HostRecordFile : public ::testing::Test {
 protected:
  // A file of `bytes`, opened with 4-byte records.
  void Make(const std::string& bytes) {
    ASSERT_EQ(platform::WriteWholeFile(drives_, name_, bytes), 0);
    ASSERT_EQ(file_.Open(drives_, name_), 0);
  }
  std::string Contents() {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, name_, &contents), 0);
    return contents;
  }

  // Declared before name_, whose initializer calls dir_.path().
  fixture::TempDir dir_;
  platform::DriveMap drives_;
  std::string name_ = dir_.path() + "RECS.DAT";
  RecordFile file_{4};
};

TEST_F(HostRecordFile, PartialTailRecordIsNeitherCountedNorRead) {
  Make("AAAABBBBCC");
  uint64_t count = 0;
  ASSERT_EQ(file_.Count(&count), 0);
  EXPECT_EQ(count, 2u);

  Record record(4, "zzzz");
  EXPECT_EQ(file_.Read(1, &record), 0);
  EXPECT_EQ(record.view(), "BBBB");
  // Record 2 starts at offset 8, where only two of its four bytes exist; record 7 would start at
  // 28, past the end.
  EXPECT_EQ(file_.Read(2, &record), 100);
  EXPECT_EQ(record.view(), "BBBB");  // unchanged by the failed read
  EXPECT_EQ(file_.Read(7, &record), 100);
}

TEST_F(HostRecordFile, WriteReplacesOneRecordInPlace) {
  Make("AAAABBBBCCCC");
  ASSERT_EQ(file_.Write(1, Record(4, "xy")), 0);
  // The explicit length 12 keeps the literal from ending at its first zero byte.
  EXPECT_EQ(Contents(), std::string("AAAAxy\0\0CCCC", 12));
}

TEST_F(HostRecordFile, AppendTellsTheRecordNumberItLandedAt) {
  Make("AAAABBBB");
  uint64_t number = 99;
  ASSERT_EQ(file_.Append(Record(4, "CCCC"), &number), 0);
  EXPECT_EQ(number, 2u);
  ASSERT_EQ(file_.Append(Record(4, "DDDD"), &number), 0);
  EXPECT_EQ(number, 3u);
  EXPECT_EQ(Contents(), "AAAABBBBCCCCDDDD");
}

TEST_F(HostRecordFile, AppendAfterAPartialTailIsReportedNotHidden) {
  Make("AAAAB");
  uint64_t number = 0;
  // The five-byte file puts the new record at offset 5, off the boundary.
  EXPECT_EQ(file_.Append(Record(4, "CCCC"), &number), 100);
  EXPECT_EQ(Contents(), "AAAABCCCC");
}

TEST_F(HostRecordFile, MissingFileIsDosError2) {
  RecordFile missing(4);
  EXPECT_EQ(missing.Open(drives_, dir_.path() + "NONE.DAT"), 2);
  EXPECT_FALSE(missing.is_open());
}

}  // namespace
}  // namespace ks
