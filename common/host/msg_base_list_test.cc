/*
 * Runs the MBASES.DAT functions against a file of three bases and checks counting, lookup by
 * number, and marking new posts. Several tests change the file behind the open list or behind a
 * record already read, then check that the functions go by what is on disk.
 */
#include "common/host/msg_base_list.h"

#include <gtest/gtest.h>

#include <string>

#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

class MessageBaseList : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs_.WriteAll();
    fixture::AddMessageBase(data_, fixture::LocalBase("GENERAL", 10, "General"));
    fixture::AddMessageBase(data_, fixture::NetworkedBase("FIDO", 20, "Fido Net"));
    // Shares number 20 with FIDO, so a lookup has to choose between them by file order.
    fixture::AddMessageBase(data_, fixture::LocalBase("SECOND", 20, "Second twenty"));
    ASSERT_EQ(OpenMessageBases(drives_, bbs_.config(), &bases_), 0);
  }
  // The whole file as it is on disk.
  std::string Disk() {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(drives_, data_ + "MBASES.DAT", &bytes), 0);
    return bytes;
  }

  // The order of these members matters: bbs_ needs dir_, and drives_ and data_ are taken from
  // bbs_.
  fixture::TempDir dir_;
  fixture::BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos};
  platform::DriveMap drives_ = bbs_.Drives();
  std::string data_ = bbs_.NativeDir("data");
  MsgBaseFile bases_;
};

TEST_F(MessageBaseList, APartialRecordAtTheEndIsNoBase) {
  platform::File file;
  ASSERT_EQ(file.OpenNative(data_ + "MBASES.DAT", platform::OpenMode::kReadWrite), 0);
  // Fewer bytes than a record, so the file holds three whole records and a remainder.
  uint64_t landed = 0;
  ASSERT_EQ(file.Append(std::string(100, 'Z').data(), 100, &landed), 0);

  EXPECT_EQ(CountMessageBases(bases_), 3u);
  MsgBaseRec base{GenerationA()};
  ReadMessageBase(bases_, 2, &base);
  EXPECT_EQ(base.Get(MsgBaseRec::FileStem), "SECOND");
  try {
    ReadMessageBase(bases_, 3, &base);
    ADD_FAILURE() << "the partial record was read";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.number(), 100);
  }
  // The failed read must leave the buffer as it was, still holding record 2.
  EXPECT_EQ(base.Get(MsgBaseRec::FileStem), "SECOND");
}

TEST_F(MessageBaseList, FindsTheFirstBaseOfANumberInFileOrder) {
  MsgBaseRec base{GenerationA()};
  EXPECT_EQ(FindBaseByNumber(bases_, 20, &base), 1u);
  EXPECT_EQ(base.Get(MsgBaseRec::FileStem), "FIDO");
  EXPECT_EQ(FindBaseByNumber(bases_, 30, &base), std::nullopt);
  EXPECT_EQ(base.Get(MsgBaseRec::FileStem), "FIDO");
}

TEST_F(MessageBaseList, HasNewPostsKeepsWhatChangedOnDiskMeanwhile) {
  MsgBaseRec current{GenerationA()};
  ReadMessageBase(bases_, 1, &current);
  // The sysop edits the base after the door read it.
  MsgBaseRec edited = current;
  edited.Set(MsgBaseRec::PostCondition, "s50");
  edited.data()[140] = 0x77;  // one of the host's own bytes
  WriteMessageBase(bases_, 1, edited);
  // Taken after the edit, while `current` still holds the record from before it; writing `current`
  // back would lose the edit.
  const std::string before = Disk();

  MarkHasNewPosts(bases_, 1, &current);
  MsgBaseRec expected = edited;
  expected.SetFlag(MsgBaseRec::kHasNewPosts, true);
  EXPECT_EQ(current, expected);
  std::string after = before;
  // Record 1 starts one record size into the file, and its flags are the two bytes at offset 199
  // within it.
  after.replace(GenerationA().base.size + 199, 2, expected.view().substr(199, 2));
  EXPECT_EQ(Disk(), after);  // only this record's flags changed

  // The flag is on disk by now, so this call takes the path that writes nothing.
  MarkHasNewPosts(bases_, 1, &current);  // set again when set before
  EXPECT_EQ(Disk(), after);
}

TEST_F(MessageBaseList, AnEmptyListHasNoBases) {
  // The file is emptied while bases_ has it open, so the count has to come from the current size.
  ASSERT_EQ(platform::WriteWholeFile(drives_, data_ + "MBASES.DAT", ""), 0);
  EXPECT_EQ(CountMessageBases(bases_), 0u);
  MsgBaseRec base{GenerationA()};
  EXPECT_EQ(FindBaseByNumber(bases_, 10, &base), std::nullopt);
}

}  // namespace
}  // namespace ks
