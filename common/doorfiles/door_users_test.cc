/*
 * Runs the door's users file through whole sessions in a temporary directory and compares the
 * stored bytes and record numbers with what was expected. The tests cover creation, look-up,
 * saving, a cut-off last record and a failed open, then the layout of the string arrays. The last
 * test lets two processes add callers to one file at the same time, using the same fixture
 * helpers.
 */
#include "common/doorfiles/door_users.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/nodes_at_once.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

class DoorUsersTest : public ::testing::Test {
 protected:
  DoorUsersTest() {
    // Two different non-zero values, so that a swapped or forgotten default shows up in the new
    // record.
    setup_.Set(SetupRec::NewUserArchiver, 2);
    setup_.Set(SetupRec::NewUserProtocol, 4);
  }

  static HostUserRec HostUser(std::string_view name, std::string_view real_name) {
    HostUserRec user{GenerationA()};
    user.Set(HostUserRec::Name, name);
    user.Set(HostUserRec::RealName, real_name);
    return user;
  }
  static DoorUserRec Named(std::string_view real_name) {
    DoorUserRec user;
    user.Set(DoorUserRec::RealName, real_name);
    return user;
  }
  // USERS.KS holding `records`, then `tail` bytes of a partial record.
  void WriteUsers(const std::vector<DoorUserRec>& records, std::string_view tail = {}) {
    std::string bytes;
    for (const DoorUserRec& rec : records) bytes.append(rec.view());
    bytes.append(tail);
    ASSERT_EQ(platform::WriteWholeFile(drives_, file_, bytes), 0);
  }
  std::string Contents() {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, file_, &contents), 0);
    return contents;
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  // This initializer reads dir_, which therefore has to be declared above it.
  std::string file_ = DoorUsersFileName(dir_.path());
  SetupRec setup_;
};

TEST_F(DoorUsersTest, FirstCallerOfAMissingFileBecomesRecordZeroWithTheDefaults) {
  DoorUsers users;
  ASSERT_TRUE(users.OpenAndFindUser(drives_, dir_.path(), "John Q Public"));
  users.CreateUser(HostUser("JOHNNY PUBLIC", "John Q Public"), 7, setup_);
  EXPECT_EQ(users.UserRecordNumber(), 0);
  EXPECT_EQ(users.user().Get(DoorUserRec::LastVisit), 0);  // the new-base notice reads this
  users.StampLastVisit(946684800);
  users.CloseUsers();

  DoorUserRec expected;
  expected.Set(DoorUserRec::UserName, "JOHNNY PUBLIC");
  expected.Set(DoorUserRec::RealName, "John Q Public");
  expected.Set(DoorUserRec::HostUserNumber, 7);
  expected.Set(DoorUserRec::Flags, DoorUserRec::kHotkeys);
  expected.Set(DoorUserRec::ArchiverIndex, 2);
  expected.Set(DoorUserRec::ProtocolIndex, 4);
  expected.Set(DoorUserRec::OwnAreaConfig, 1);
  expected.Set(DoorUserRec::ScanPrivateMail, 1);
  expected.Set(DoorUserRec::ScanPrivateNetmail, 1);
  expected.Set(DoorUserRec::NukeEmail, 1);
  expected.Set(DoorUserRec::NumericExtensions, 1);
  expected.Set(DoorUserRec::LastVisit, 946684800);
  // Comparing all 816 bytes also proves that the fields not set here were stored as zero.
  EXPECT_EQ(Contents(), expected.view());

  // His next session finds the record as stored.
  DoorUsers again;
  // The capitals differ from the stored spelling, so this look-up depends on the comparison in
  // proper case.
  EXPECT_FALSE(again.OpenAndFindUser(drives_, dir_.path(), "JOHN Q PUBLIC"));
  EXPECT_EQ(again.UserRecordNumber(), 0);
  EXPECT_EQ(again.user(), expected);
}

TEST_F(DoorUsersTest, LookupIgnoresTheCaseOfAsciiLettersOnly) {
  const std::string high(36, '\x8E');        // 36 bytes of a code-page letter, A umlaut
  const std::string high_lower(36, '\x84');  // its lower-case form: not the same name
  const std::string long_name(40, 'x');      // a host name longer than the field
  // The records are numbered 0 to 6 in this order. Records 1 and 2 differ only in case, so
  // whichever spelling is asked for, the search must stop at 1.
  WriteUsers({Named("Mary Smith"), Named("John Q Public"), Named("john q public"), Named(""),
              Named("   "), Named(high), Named(std::string(36, 'X'))});
  struct Case {
    std::string real_name;
    bool is_new;
    uint16_t record;
  };
  const Case cases[] = {
      {"JOHN Q PUBLIC", false, 1},  // capitals find mixed case; the lower of two wins
      {"john Q public", false, 1},
      {"John Q  Public", true, 0},  // blanks count
      {"John Q Public ", true, 0},
      {"", false, 3},
      {"   ", false, 4},
      {high, false, 5},
      {high_lower, true, 0},
      {"Mary", true, 0},
      {long_name.substr(0, 36), false, 6},
  };
  // Each case opens the file with a new object, so no record number is carried over from the case
  // before.
  for (const Case& c : cases) {
    DoorUsers users;
    EXPECT_EQ(users.OpenAndFindUser(drives_, dir_.path(), c.real_name), c.is_new) << c.real_name;
    if (!c.is_new) {
      EXPECT_EQ(users.UserRecordNumber(), c.record) << c.real_name;
      EXPECT_TRUE(SameRealName(users.user().Get(DoorUserRec::RealName), c.real_name));
    }
  }
}

TEST_F(DoorUsersTest, CallersWithoutAnOrdinaryNameAreCreatedAndFoundAgain) {
  // The rounds share one file, so each name must also differ from those stored before it: two
  // blanks may not match the empty name of the first round.
  for (const std::string& real_name : {std::string(), std::string("  "), std::string(36, '\xE1')}) {
    DoorUsers users;
    ASSERT_TRUE(users.OpenAndFindUser(drives_, dir_.path(), real_name));
    users.CreateUser(HostUser("HANDLE", real_name), 3, setup_);
    const uint16_t number = users.UserRecordNumber();
    users.StampLastVisit(1000);
    users.CloseUsers();

    DoorUsers again;
    EXPECT_FALSE(again.OpenAndFindUser(drives_, dir_.path(), real_name));
    EXPECT_EQ(again.UserRecordNumber(), number);
    EXPECT_EQ(again.user().Get(DoorUserRec::RealName), real_name);
  }
}

TEST_F(DoorUsersTest, PartialRecordIsNotSearchedAndANewRecordLandsOnABoundary) {
  // A writer was cut off 100 bytes into a record whose name had been written.
  DoorUserRec cut = Named("Cut Off");
  // The file is 816 + 100 = 916 bytes long. The name lies within those 100 bytes, so a search that
  // included the partial record would find it.
  WriteUsers({Named("Mary Smith")}, cut.view().substr(0, 100));

  DoorUsers users;
  ASSERT_TRUE(users.OpenAndFindUser(drives_, dir_.path(), "Cut Off"));
  users.CreateUser(HostUser("CUT", "Cut Off"), 9, setup_);
  // Record 1 is the cut-off one. The next boundary after byte 916 is 1632, which is 2 * 816.
  EXPECT_EQ(users.UserRecordNumber(), 2);
  users.StampLastVisit(5);
  users.CloseUsers();

  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), 3 * DoorUserRec::kSize);
  // The cut-off bytes are kept and completed with zeros.
  EXPECT_EQ(contents.substr(DoorUserRec::kSize, 100), cut.view().substr(0, 100));
  EXPECT_EQ(contents.substr(DoorUserRec::kSize + 100, DoorUserRec::kSize - 100),
            std::string(DoorUserRec::kSize - 100, '\0'));
  // The size was asserted to be three records, so the rest of the file from here is exactly one.
  DoorUserRec stored(std::string_view(contents).substr(2 * DoorUserRec::kSize));
  EXPECT_EQ(stored.Get(DoorUserRec::HostUserNumber), 9);
  EXPECT_EQ(stored.Get(DoorUserRec::LastVisit), 5);
}

TEST_F(DoorUsersTest, SaveWritesOnlyTheCallersRecordWhole) {
  DoorUserRec other = Named("Other");
  other.Set(DoorUserRec::MessageLimit, 77);
  DoorUserRec mine = Named("Mine");
  mine.data()[800] = 0x5A;  // a reserved byte this door does not know
  // A neighbour on each side reveals a write that starts too early or runs too long.
  WriteUsers({other, mine, other});

  DoorUsers users;
  ASSERT_FALSE(users.OpenAndFindUser(drives_, dir_.path(), "mine"));
  users.user().Set(DoorUserRec::Keyword(9), "QWK");
  users.SaveUser();
  users.CloseUsers();

  // The expected record still carries the byte set at 800, so the test fails if a save clears what
  // the door does not use.
  mine.Set(DoorUserRec::Keyword(9), "QWK");
  EXPECT_EQ(Contents(),
            std::string(other.view()) + std::string(mine.view()) + std::string(other.view()));
}

TEST_F(DoorUsersTest, UnopenableFileIsUnrecoverable) {
  DoorUsers users;
  // Opening creates a file that does not exist, but not its directory, so a path through a missing
  // directory makes the open fail.
  const std::string missing_dir = dir_.path() + "nowhere/";
  try {
    users.OpenAndFindUser(drives_, missing_dir, "John");
    FAIL() << "no failure raised";
  } catch (const DosFailure& failure) {
    EXPECT_NE(failure.number(), 0);
  }
}

// An element takes its length byte plus its text: 21 bytes for keywords and filters, 77 for
// macros. Keyword 9 starts at 100 + 9 * 21 = 289 and ends at 310, where the filters begin. Filter
// 9 ends at 520, and macro 3, at 520 + 2 * 77 = 674, ends at 751.
TEST(DoorUserRecTest, KeywordFilterAndMacroArraysEndWhereTheNextFieldBegins) {
  EXPECT_EQ(DoorUserRec::Keyword(9).offset + 21, DoorUserRec::FilterFirst.offset);
  EXPECT_EQ(DoorUserRec::Filter(9).offset + 21, DoorUserRec::MacroFirst.offset);
  EXPECT_EQ(DoorUserRec::Macro(3).offset + 77, DoorUserRec::ArchiverIndex.offset);
}

// Two nodes letting new callers in at the same moment, on a file that ends
// in a whole record or in a partial one.
class DoorUsersConcurrency : public DoorUsersTest, public ::testing::WithParamInterface<size_t> {
 protected:
  // Must stay at 1000 or below, or the stamps of the two nodes would overlap.
  static constexpr int kCallersPerNode = 150;

  static std::string CallerName(char node, int k) {
    return std::string(1, node) + std::to_string(k);
  }
  // Node A stamps 65000 to 65149 and node B 66000 to 66149, so a stamp tells whose write it was.
  static int32_t CallerStamp(char node, int k) { return node * 1000 + k; }

  // One session per caller: look up, create, stamp with his own value.
  void EnterAll(char node) {
    for (int k = 0; k < kCallersPerNode; ++k) {
      DoorUsers users;
      // The nodes are processes of their own, so a failure is reported through the exit status
      // that the parent checks.
      if (!users.OpenAndFindUser(drives_, dir_.path(), CallerName(node, k))) _exit(4);
      users.CreateUser(HostUser("H", CallerName(node, k)), 1, setup_);
      users.StampLastVisit(CallerStamp(node, k));
      users.CloseUsers();
    }
  }
};

TEST_P(DoorUsersConcurrency, NewCallersOnTwoNodesNeverShareARecord) {
  // The tail of z bytes plays the partial record; with a parameter of 0 the file ends right after
  // the first record.
  WriteUsers({Named("Sysop")}, std::string(GetParam(), 'z'));

  const std::vector<int> statuses =
      fixture::RunNodesAtOnce(2, [this](int node, const std::function<void()>& wait_for_start) {
        // Holding both nodes here until the common start makes their sessions overlap.
        wait_for_start();
        EnterAll(static_cast<char>('A' + node));
        return true;
      });
  // Checked before the file is read, since a node that stopped early would leave callers out and
  // blur the cause.
  for (int status : statuses) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // A caller given a record another one also got would have overwritten it
  // with his own when stamped: every caller is there once, with his stamp.
  const std::string contents = Contents();
  // A remainder would mean that a record was cut short or landed off a boundary.
  ASSERT_EQ(contents.size() % DoorUserRec::kSize, 0u);
  std::map<std::string, int32_t> stamps;
  // Starts behind record 0, which was there before the nodes ran.
  for (size_t at = DoorUserRec::kSize; at < contents.size(); at += DoorUserRec::kSize) {
    DoorUserRec rec(std::string_view(contents).substr(at, DoorUserRec::kSize));
    // The completed record begins with z bytes, so its UserName cannot read as H.
    if (rec.Get(DoorUserRec::UserName) != "H") continue;  // a completed partial record
    // emplace refuses a name that is already in the map, so a caller stored twice fails here.
    EXPECT_TRUE(
        stamps.emplace(rec.Get(DoorUserRec::RealName), rec.Get(DoorUserRec::LastVisit)).second);
  }
  // 300 callers in all. If two had shared a record, one name would have been overwritten and the
  // count would be lower.
  ASSERT_EQ(stamps.size(), 2u * kCallersPerNode);
  for (char node : {'A', 'B'}) {
    for (int k = 0; k < kCallersPerNode; ++k) {
      // A name not in the map would read as 0, which is no caller's stamp, so it could not pass
      // unnoticed.
      EXPECT_EQ(stamps[CallerName(node, k)], CallerStamp(node, k));
    }
  }
}

// 0 ends the file on a record boundary; 100 leaves a partial record, which both nodes may try to
// complete at once.
INSTANTIATE_TEST_SUITE_P(FileEnd, DoorUsersConcurrency, ::testing::Values(0, 100));

}  // namespace
}  // namespace ks
