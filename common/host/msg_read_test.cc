#include "common/host/msg_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/util/record_file.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using Lines = std::vector<std::string>;

class ReadMessageTextTest : public ::testing::Test {
 protected:
  ReadMessageTextTest() {
    files_.header_file = dir_.path() + "GENERAL.HDR";
    files_.text_file = dir_.path() + "GENERAL.DAT";
  }

  // The text of a header pointing at `start` with `length` bytes.
  Lines Read(int32_t start, uint16_t length) {
    MsgHeaderRec header;
    header.Set(MsgHeaderRec::TextStart, start);
    header.Set(MsgHeaderRec::TextLength, length);
    platform::File dat;
    int error = OpenTextFile(drives_, files_, &dat);
    EXPECT_TRUE(error == 0 || error == 2) << error;
    Lines lines = {"left over"};
    EXPECT_EQ(ReadMessageText(dat, header, &lines), 0);
    return lines;
  }
  int32_t Put(std::string_view bytes) {
    return fixture::WriteRawText(dir_.path(), "GENERAL", bytes);
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  MsgBaseFiles files_;
};

TEST_F(ReadMessageTextTest, ReadsEachMessagesOwnLines) {
  fixture::FixtureMessage first;
  first.lines = {"one", "", "three"};
  fixture::FixtureMessage second;
  second.lines = {std::string(255, 'x'), "end"};
  fixture::WriteMessage(dir_.path(), "GENERAL", first);
  fixture::WriteMessage(dir_.path(), "GENERAL", second);

  RecordFile headers(MsgHeaderRec::kSize);
  ASSERT_EQ(OpenHeaderFile(drives_, files_, HeaderAccess::kRead, &headers), 0);
  platform::File dat;
  ASSERT_EQ(OpenTextFile(drives_, files_, &dat), 0);
  const Lines expected[] = {first.lines, second.lines};
  for (uint64_t i = 0; i < 2; ++i) {
    MsgHeaderRec header;
    ASSERT_EQ(headers.Read(i, &header), 0);
    Lines lines;
    ASSERT_EQ(ReadMessageText(dat, header, &lines), 0);
    EXPECT_EQ(lines, expected[i]) << i;
  }
}

TEST_F(ReadMessageTextTest, AHeaderClaimingWhatIsNotThereGivesNoText) {
  const int32_t start = Put("\x03one\x03two");       // 8 bytes at position 1
  EXPECT_EQ(Read(start, 8), (Lines{"one", "two"}));  // ends exactly at the end
  EXPECT_EQ(Read(start, 0), Lines{});
  EXPECT_EQ(Read(start, 9), Lines{});  // one byte beyond the end
  EXPECT_EQ(Read(start + 4, 5), Lines{});
  EXPECT_EQ(Read(100, 4), Lines{});  // starts beyond the end
  EXPECT_EQ(Read(0, 4), Lines{});    // positions are 1-based
  EXPECT_EQ(Read(-5, 8), Lines{});
  EXPECT_EQ(Read(INT32_MAX, 0xFFFF), Lines{});
}

TEST_F(ReadMessageTextTest, ALineRunningPastTheTextEndsIt) {
  // The second length byte claims 9 bytes of the 3 that belong to the text;
  // what follows in the file is another message and must not be read.
  const int32_t start = Put("\x03one\x09two");
  Put("\x04next");
  EXPECT_EQ(Read(start, 8), Lines{"one"});
  EXPECT_EQ(Read(start + 4, 4), Lines{});
}

TEST_F(ReadMessageTextTest, AMissingTextFileHoldsNoText) {
  platform::File dat;
  EXPECT_EQ(OpenTextFile(drives_, files_, &dat), 2);
  EXPECT_EQ(Read(1, 4), Lines{});
}

TEST_F(ReadMessageTextTest, AMissingHeaderFileIsReportedToReaders) {
  RecordFile headers(MsgHeaderRec::kSize);
  EXPECT_EQ(OpenHeaderFile(drives_, files_, HeaderAccess::kRead, &headers), 2);
  EXPECT_EQ(OpenHeaderFile(drives_, files_, HeaderAccess::kUpdate, &headers), 2);
}

}  // namespace
}  // namespace ks
