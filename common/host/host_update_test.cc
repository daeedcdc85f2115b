/*
 * Runs the host update functions against a small BBS written to a temporary directory and compares
 * the files with what they held before. The fixture writes its records to disk and copies two into
 * config_ and user_, which play the session's memory. A test may then change the disk behind the
 * session's back, as another node would, before it calls the update. Reading the record back shows
 * whether the foreign change survived, and comparing it with user_ or config_ shows whether memory
 * was refreshed.
 */
#include "common/host/host_update.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/doorfiles/setup_terms.h"
#include "common/host/history_rec.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

constexpr uint16_t kCaller = BbsFixture::kCaller;
// Fixed offsets read as plain bytes, outside the layouts. SetUp puts nonzero marks there, so an
// update that rebuilt a record from its known fields instead of re-reading it would lose them.
constexpr ByteField kUnnamedUserByte{600};
constexpr ByteField kUnnamedConfigByte{9000};
constexpr ByteField kUnnamedHistoryByte{3};

class HostUpdate : public ::testing::Test {
 protected:
  // The marks must be set before WriteAll, and the session's copies taken after them, so that
  // memory and disk start out equal.
  void SetUp() override {
    bbs_.user(kCaller).Set(kUnnamedUserByte, 0x5A);
    bbs_.config().Set(kUnnamedConfigByte, 0xA5);
    bbs_.history().back().Set(kUnnamedHistoryByte, 0x33);
    bbs_.WriteAll();
    config_ = bbs_.config();
    user_ = bbs_.user(kCaller);
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed open
  // or read the test goes on with the record as it stands.
  template <typename Rec>
  Rec ReadRecord(const std::string& path, uint64_t n) {
    Rec record(bbs_.profile());
    RecordFile file(record.size());
    EXPECT_EQ(file.Open(drives_, path), 0);
    EXPECT_EQ(file.Read(n, &record), 0);
    return record;
  }
  template <typename Rec>
  void WriteRecord(const std::string& path, uint64_t n, const Rec& record) {
    RecordFile file(record.size());
    ASSERT_EQ(file.Open(drives_, path), 0);
    ASSERT_EQ(file.Write(n, record), 0);
  }
  std::string Users() { return bbs_.NativeDir("data") + "USERS.DAT"; }
  std::string History() { return bbs_.NativeDir("data") + "HISTORY.DAT"; }
  std::string Renegade() { return bbs_.NativeDir("bbs") + "RENEGADE.DAT"; }
  HostUserRec DiskUser(uint16_t n) { return ReadRecord<HostUserRec>(Users(), n); }

  // The order matters: bbs_ is built from dir_, and drives_ from bbs_.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  platform::DriveMap drives_ = bbs_.Drives();
  // The records need a profile to be constructed; SetUp replaces their contents.
  HostConfigRec config_{GenerationA()};
  HostUserRec user_{GenerationA()};
};

TEST_F(HostUpdate, SaveKeepsWhatAnotherNodeChangedMeanwhile) {
  // Another node tosses two e-mails to the caller and counts a post.
  HostUserRec other = DiskUser(kCaller);
  // The save must count from this 3 on disk, not from the session's older copy: 3 - 1 = 2.
  other.Set(HostUserRec::WaitingMail, 3);
  other.Set(HostUserRec::PostCount, 6);
  WriteRecord(Users(), kCaller, other);

  // This session used time and deleted one e-mail after a download.
  user_.Set(HostUserRec::TimeLeftToday, 42);
  // SaveHostUser takes TimeLeftToday alone from user_, so this 999 must vanish and the other
  // node's 6 come back into memory.
  user_.Set(HostUserRec::PostCount, 999);  // not the session's to write
  ASSERT_EQ(SaveHostUser(drives_, config_, kCaller, &user_, -1), 0);

  HostUserRec disk = DiskUser(kCaller);
  EXPECT_EQ(disk.Get(HostUserRec::TimeLeftToday), 42);
  EXPECT_EQ(disk.Get(HostUserRec::WaitingMail), 2);
  EXPECT_EQ(disk.Get(HostUserRec::PostCount), 6);
  EXPECT_EQ(disk.Get(kUnnamedUserByte), 0x5A);
  EXPECT_EQ(user_, disk);
  // The neighbouring record shows that the write went to the right place in the file.
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser), bbs_.user(BbsFixture::kOtherUser));
}

TEST_F(HostUpdate, SaveKeepsWaitingMailWithinAByte) {
  struct Case {
    uint8_t on_disk;
    int change;
    // 255 + 1 and 1 - 3 leave the byte's range; a bare cast would turn them into 0 and 254 instead
    // of 255 and 0.
    uint8_t expected;
  } cases[] = {{255, 1, 255}, {0, -1, 0}, {1, -3, 0}, {254, 0, 254}};
  for (const Case& c : cases) {
    HostUserRec disk = DiskUser(kCaller);
    disk.Set(HostUserRec::WaitingMail, c.on_disk);
    WriteRecord(Users(), kCaller, disk);
    ASSERT_EQ(SaveHostUser(drives_, config_, kCaller, &user_, c.change), 0);
    // The braces widen the byte to int, since a stream would print a uint8_t as a character.
    EXPECT_EQ(DiskUser(kCaller).Get(HostUserRec::WaitingMail), c.expected)
        << int{c.on_disk} << " + " << c.change;
  }
}

TEST_F(HostUpdate, SaveFailureIsReturnedAndChangesOnlyMemory) {
  std::filesystem::remove(Users());
  user_.Set(HostUserRec::WaitingMail, 2);
  // Error 2 is DOS's "file not found". The open fails, so the change goes to memory alone: 2 - 1 =
  // 1.
  EXPECT_EQ(SaveHostUser(drives_, config_, kCaller, &user_, -1), 2);
  EXPECT_EQ(user_.Get(HostUserRec::WaitingMail), 1);
  EXPECT_FALSE(std::filesystem::exists(Users()));
  // A record beyond the end of the file is not created.
  bbs_.WriteAll();
  // The file holds records 0 to 3. Error 100 for record 9 must come back before the write, which
  // could otherwise extend the file.
  EXPECT_EQ(SaveHostUser(drives_, config_, 9, &user_), 100);
  EXPECT_EQ(std::filesystem::file_size(Users()), 4u * GenerationA().user.size);
}

// Three posts at -2 add 6 to Debit, and two e-mails at 5 add 10 to Credit. PostCounter must grow
// from the 2000 another node left on disk, giving 2003, and not from the value in config_.
TEST_F(HostUpdate, CountersCreditsHistoryAndPostCounter) {
  SetupRec setup = bbs_.setup();
  setup.Set(SetupRec::PublicPostCredit, -2);
  setup.Set(SetupRec::EmailCredit, 5);
  // Another node posted meanwhile.
  HostConfigRec other = ReadRecord<HostConfigRec>(Renegade(), 0);
  other.Set(HostConfigRec::PostCounter, 2000);
  WriteRecord(Renegade(), 0, other);
  // Record 2 is the last day and takes the counts; record 1 is kept to show that the day before
  // stays as it was.
  const HistoryRec yesterday = bbs_.history()[1];
  const HistoryRec today = bbs_.history()[2];

  BumpUserCounters(drives_, PostingTermsOf(setup), kCaller,
                   {.posts = 3, .emails = 2, .feedback = 1}, &config_, &user_);

  HostUserRec disk = DiskUser(kCaller);
  const HostUserRec& before = bbs_.user(kCaller);
  EXPECT_EQ(disk.Get(HostUserRec::PostCount), before.Get(HostUserRec::PostCount) + 3);
  EXPECT_EQ(disk.Get(HostUserRec::EmailCount), before.Get(HostUserRec::EmailCount) + 2);
  EXPECT_EQ(disk.Get(HostUserRec::FeedbackCount), before.Get(HostUserRec::FeedbackCount) + 1);
  EXPECT_EQ(disk.Get(HostUserRec::Debit), before.Get(HostUserRec::Debit) + 6);
  EXPECT_EQ(disk.Get(HostUserRec::Credit), before.Get(HostUserRec::Credit) + 10);
  EXPECT_EQ(disk.Get(kUnnamedUserByte), 0x5A);
  EXPECT_EQ(user_, disk);

  HistoryRec last = ReadRecord<HistoryRec>(History(), 2);
  EXPECT_EQ(last.Get(HistoryRec::Posts), today.Get(HistoryRec::Posts) + 3);
  EXPECT_EQ(last.Get(HistoryRec::Emails), today.Get(HistoryRec::Emails) + 2);
  EXPECT_EQ(last.Get(HistoryRec::Feedback), today.Get(HistoryRec::Feedback) + 1);
  EXPECT_EQ(last.Get(HistoryRec::Downloads), today.Get(HistoryRec::Downloads));
  EXPECT_EQ(last.Get(kUnnamedHistoryByte), 0x33);
  EXPECT_EQ(ReadRecord<HistoryRec>(History(), 1), yesterday);

  HostConfigRec config = ReadRecord<HostConfigRec>(Renegade(), 0);
  EXPECT_EQ(config.Get(HostConfigRec::PostCounter), 2003);
  EXPECT_EQ(config.Get(kUnnamedConfigByte), 0xA5);
  EXPECT_EQ(config_, config);
}

// Zero takes the credit branch of Charge and adds 0 x 4. Checking user_ is enough, as it was
// refreshed with the record written to disk.
TEST_F(HostUpdate, ZeroCreditSettingChargesNothing) {
  SetupRec setup = bbs_.setup();  // both credits 0
  BumpUserCounters(drives_, PostingTermsOf(setup), kCaller, {.posts = 4, .emails = 4}, &config_,
                   &user_);
  EXPECT_EQ(user_.Get(HostUserRec::Credit), bbs_.user(kCaller).Get(HostUserRec::Credit));
  EXPECT_EQ(user_.Get(HostUserRec::Debit), bbs_.user(kCaller).Get(HostUserRec::Debit));
}

TEST_F(HostUpdate, EmptyHistoryIsUnrecoverableNotAReadBeforeTheFile) {
  // One byte short of a single record leaves no whole day to count. The failure has to come before
  // days - 1 is computed, because 0 - 1 wraps to a huge record number in an unsigned type.
  std::filesystem::resize_file(History(), GenerationA().history.size - 1);
  try {
    BumpUserCounters(drives_, PostingTermsOf(bbs_.setup()), kCaller, {.posts = 1}, &config_,
                     &user_);
    ADD_FAILURE() << "no failure raised";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.number(), 100);
  }
  // An unchanged size shows that no record for today was made up.
  EXPECT_EQ(std::filesystem::file_size(History()), GenerationA().history.size - 1);
}

TEST_F(HostUpdate, WaitingMailBumpStopsAt255) {
  HostUserRec disk = DiskUser(BbsFixture::kOtherUser);
  disk.Set(HostUserRec::WaitingMail, 254);
  WriteRecord(Users(), BbsFixture::kOtherUser, disk);
  BumpWaitingMail(drives_, config_, BbsFixture::kOtherUser);
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail), 255);
  BumpWaitingMail(drives_, config_, BbsFixture::kOtherUser);
  HostUserRec after = DiskUser(BbsFixture::kOtherUser);
  EXPECT_EQ(after.Get(HostUserRec::WaitingMail), 255);
  // Putting the one expected change back lets the whole record be compared with its state before
  // the bumps.
  after.Set(HostUserRec::WaitingMail, 254);
  EXPECT_EQ(after, disk);  // nothing else changed
}

TEST_F(HostUpdate, WaitingMailBumpOfAMissingUserIsUnrecoverable) {
  try {
    BumpWaitingMail(drives_, config_, 40);
    ADD_FAILURE() << "no failure raised";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.number(), 100);
  }
  EXPECT_EQ(std::filesystem::file_size(Users()), 4u * GenerationA().user.size);
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

// Inherits the marked files and session copies of HostUpdate, and adds a booking of 7 kilobytes at
// cost 4 that is charged to the caller.
class BookDownloadTest : public HostUpdate {
 protected:
  BookedDownload Download(int32_t uploader) {
    BookedDownload d;
    d.caller = kCaller;
    d.uploader = uploader;
    d.kilobytes = 7;
    d.cost = 4;
    d.charge_caller = true;
    return d;
  }
  int Book(const BookedDownload& d) {
    return BookDownload(drives_, bbs_.setup().Get(SetupRec::RenegadePath), d, &config_, &user_);
  }
};

// The uploader is credited only when his number is a record of USERS.DAT;
// the caller's own upload credits and charges the one record. Fields the
// door does not own survive.
TEST_F(BookDownloadTest, UploaderIsCreditedOnlyWhenHeIsAUser) {
  config_.Set(HostConfigRec::UploaderCreditOn, 1);
  config_.Set(HostConfigRec::UploaderCredit, 300);
  // BookDownload reads the credit settings from config_ but then replaces config_ with the record
  // from disk. Without this write the settings would be gone after the first booking.
  WriteRecord(Renegade(), 0, config_);
  const HostUserRec before = DiskUser(kCaller);
  const HostUserRec other = DiskUser(BbsFixture::kOtherUser);
  // -1 fails the lower bound, and 4 is the first number past records 0 to 3. These bookings still
  // succeed and charge the caller.
  for (const int32_t nobody : {-1, 4, 30000}) EXPECT_EQ(Book(Download(nobody)), 0) << nobody;
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser), other);
  EXPECT_EQ(Book(Download(kCaller)), 0);
  const HostUserRec after = DiskUser(kCaller);
  // Of four bookings one earns credit, (300 / 100) x 4 = 12, while all four charge the cost of 4,
  // giving 16. Both changes reach the same record because the caller's step re-reads it after the
  // uploader's was written.
  EXPECT_EQ(after.Get(HostUserRec::Credit), before.Get(HostUserRec::Credit) + 3 * 4);
  EXPECT_EQ(after.Get(HostUserRec::Debit), before.Get(HostUserRec::Debit) + 4 * 4);
  EXPECT_EQ(after.Get(HostUserRec::FilesDownloaded), before.Get(HostUserRec::FilesDownloaded) + 4);
  EXPECT_EQ(after.Get(kUnnamedUserByte), 0x5A);
  EXPECT_EQ(after, user_);
  EXPECT_EQ(ReadRecord<HostConfigRec>(Renegade(), 0).Get(kUnnamedConfigByte), 0xA5);
  EXPECT_EQ(config_.Get(HostConfigRec::TotalDownloads),
            bbs_.config().Get(HostConfigRec::TotalDownloads) + 4);
}

// A missing HISTORY.DAT is reported, and the other two files are booked.
TEST_F(BookDownloadTest, AMissingFileIsReportedAndTheOthersAreBooked) {
  std::filesystem::remove(History());
  // The history error 2 is kept as the first one while the later RENEGADE.DAT step still runs, so
  // its counter below has grown by 1.
  EXPECT_EQ(Book(Download(-1)), 2);
  EXPECT_EQ(DiskUser(kCaller).Get(HostUserRec::KbDownloaded),
            bbs_.user(kCaller).Get(HostUserRec::KbDownloaded) + 7);
  EXPECT_EQ(ReadRecord<HostConfigRec>(Renegade(), 0).Get(HostConfigRec::TotalDownloads),
            bbs_.config().Get(HostConfigRec::TotalDownloads) + 1);
}

}  // namespace
}  // namespace ks
