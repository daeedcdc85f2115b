/*
 * Runs MarkEmailDeleted on a host installation written to a temporary directory. SetUp saves a
 * caller with 5 waiting messages and keeps a copy in user_, which Mark passes in to be refreshed.
 * The tests add mail, mark some of it, then read the status bits and the user record back from the
 * files, so the results on disk are checked as well as the copy in memory.
 */
#include "common/host/msg_email.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/util/record_file.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

class MarkEmailDeletedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 5 is not tied to the number of headers a test writes, so the results show a subtraction
    // and not a recount: 5 less 2 marked is 3, with only one message left undeleted.
    bbs_.user(BbsFixture::kCaller).Set(HostUserRec::WaitingMail, 5);
    bbs_.WriteAll();
    user_ = bbs_.user(BbsFixture::kCaller);
  }
  void WriteMail(int count) {
    for (int i = 0; i < count; ++i) {
      fixture::FixtureMessage mail;
      mail.to = "Johnny Public";
      mail.to_user = BbsFixture::kCaller;
      mail.status_bits = MsgHeaderRec::kPrivate;
      fixture::WriteEmail(bbs_.NativeDir("msgs"), mail);
    }
  }
  std::vector<uint8_t> StatusBits() {
    std::vector<uint8_t> bits;
    for (const auto& m : fixture::ReadMessages(bbs_.NativeDir("msgs"), "EMAIL")) {
      bits.push_back(m.header.Get(MsgHeaderRec::StatusBits));
    }
    return bits;
  }
  HostUserRec DiskUser() {
    RecordFile users(GenerationA().user.size);
    HostUserRec user{GenerationA()};
    EXPECT_EQ(users.OpenNative(bbs_.NativeDir("data") + "USERS.DAT"), 0);
    EXPECT_EQ(users.Read(BbsFixture::kCaller, &user), 0);
    return user;
  }
  int Mark(std::vector<uint64_t> numbers) {
    return MarkEmailDeleted(drives_, bbs_.config(), BbsFixture::kCaller, &user_, numbers);
  }

  // The order of these members matters: bbs_ is built from dir_'s path and drives_ from bbs_.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  platform::DriveMap drives_ = bbs_.Drives();
  HostUserRec user_{GenerationA()};
};

TEST_F(MarkEmailDeletedTest, MarksTheListedMailAndCountsItOff) {
  WriteMail(3);
  constexpr uint8_t kGone = MsgHeaderRec::kPrivate | MsgHeaderRec::kDeleted;
  // 4 is the first number past a three-header file, so it tests the bound itself; the list is also
  // out of order.
  EXPECT_EQ(Mark({3, 0, 1, 4, 99}), 2);  // 0 and numbers past the end are skipped
  EXPECT_EQ(StatusBits(), (std::vector<uint8_t>{kGone, MsgHeaderRec::kPrivate, kGone}));
  EXPECT_EQ(DiskUser().Get(HostUserRec::WaitingMail), 3);
  EXPECT_EQ(user_.Get(HostUserRec::WaitingMail), 3);

  // Mail deleted already, or listed twice, is not counted off again.
  EXPECT_EQ(Mark({1, 2, 2}), 1);
  // Message 2 was the only one still unmarked, so the waiting count drops from 3 to 2.
  EXPECT_EQ(StatusBits(), (std::vector<uint8_t>(3, kGone)));
  EXPECT_EQ(DiskUser().Get(HostUserRec::WaitingMail), 2);
}

TEST_F(MarkEmailDeletedTest, KeepsTheRestOfEachHeader) {
  WriteMail(1);
  const MsgHeaderRec before = fixture::ReadMessages(bbs_.NativeDir("msgs"), "EMAIL").at(0).header;
  Mark({1});
  MsgHeaderRec expected = before;
  expected.Set(MsgHeaderRec::StatusBits, MsgHeaderRec::kPrivate | MsgHeaderRec::kDeleted);
  EXPECT_EQ(fixture::ReadMessages(bbs_.NativeDir("msgs"), "EMAIL").at(0).header, expected);
}

TEST_F(MarkEmailDeletedTest, WithoutAnEmailBaseNothingHappens) {
  const HostUserRec before = DiskUser();
  EXPECT_EQ(Mark({1, 2}), 0);
  // Marking must not create the header file, as opening it to post would.
  EXPECT_FALSE(std::filesystem::exists(bbs_.NativeDir("msgs") + "EMAIL.HDR"));
  EXPECT_EQ(DiskUser(), before);
}

}  // namespace
}  // namespace ks
