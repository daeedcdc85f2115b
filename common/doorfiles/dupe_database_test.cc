#include "common/doorfiles/dupe_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

constexpr int32_t kTossTime = 946684800;

class DupeDatabaseTest : public ::testing::Test {
 protected:
  // A QWK reply to `to` in base 5, written at `posted_at`.
  static DupeRec Reply(std::string_view to, int32_t posted_at = kTossTime) {
    MsgHeaderRec header;
    header.Set(MsgHeaderRec::InSender(MsgPartyRec::ShownName), "John Smith");
    header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName), to);
    header.Set(MsgHeaderRec::Subject, "Hello");
    header.Set(MsgHeaderRec::PostedAt, posted_at);
    return QwkDupeRec(header, 5, posted_at, "\x05Hello");
  }
  static std::string Bytes(const std::vector<DupeRec>& records) {
    std::string bytes;
    for (const DupeRec& rec : records) bytes.append(rec.view());
    return bytes;
  }
  std::string Contents() {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, file_, &contents), 0);
    return contents;
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  std::string file_ = DupesFileName(dir_.path());
};

TEST_F(DupeDatabaseTest, OneTossRecordsEachNewReplyOnceAndSkipsItsRepeats) {
  DupeDatabase dupes(drives_, dir_.path());
  EXPECT_FALSE(dupes.CheckAndAdd(Reply("All")));
  EXPECT_EQ(Contents(), Bytes({Reply("All")}));  // the file was created

  // The same reply again within the same second of the toss.
  EXPECT_TRUE(dupes.CheckAndAdd(Reply("All")));
  EXPECT_FALSE(dupes.CheckAndAdd(Reply("Jane Doe")));
  // Source is not compared.
  DupeRec other_source = Reply("All");
  other_source.Set(DupeRec::Source, "ELSEWHERE");
  EXPECT_TRUE(dupes.CheckAndAdd(other_source));
  dupes.Close();
  EXPECT_EQ(Contents(), Bytes({Reply("All"), Reply("Jane Doe")}));
}

TEST_F(DupeDatabaseTest, LaterTossComparesWithTheFileButItsOwnTossTimeMakesANewKey) {
  {
    DupeDatabase first(drives_, dir_.path());
    EXPECT_FALSE(first.CheckAndAdd(Reply("All")));
  }
  DupeDatabase later(drives_, dir_.path());
  // PostedAt is the toss time: the same reply uploaded again a second later
  // is a new message; only a record with the very same second matches.
  EXPECT_FALSE(later.CheckAndAdd(Reply("All", kTossTime + 1)));
  EXPECT_TRUE(later.CheckAndAdd(Reply("All")));
  later.Close();
  EXPECT_EQ(Contents(), Bytes({Reply("All"), Reply("All", kTossTime + 1)}));
}

TEST_F(DupeDatabaseTest, RecordsOfOtherNodesCountFromTheMomentTheyAreAppended) {
  DupeDatabase here(drives_, dir_.path());
  DupeDatabase there(drives_, dir_.path());
  EXPECT_FALSE(here.CheckAndAdd(Reply("Jane Doe")));  // here has read the file
  EXPECT_FALSE(there.CheckAndAdd(Reply("All")));
  EXPECT_TRUE(here.CheckAndAdd(Reply("All")));
  EXPECT_TRUE(there.CheckAndAdd(Reply("Jane Doe")));

  // A file cut back under a running toss is read again from its start.
  platform::File file;
  ASSERT_EQ(file.Open(drives_, file_, platform::OpenMode::kReadWrite), 0);
  ASSERT_EQ(file.Truncate(0), 0);
  EXPECT_FALSE(here.CheckAndAdd(Reply("All")));
  EXPECT_TRUE(there.CheckAndAdd(Reply("All")));
  EXPECT_EQ(Contents(), Bytes({Reply("All")}));
}

TEST_F(DupeDatabaseTest, PartialRecordAtTheEndCountsByItsKeyAndTheAppendLandsOnABoundary) {
  struct Case {
    size_t tail;  // bytes of Reply("All") left by a writer that was cut off
    // A tail that holds the whole key is the fingerprint of a reply that was
    // posted: it is known, and nothing is appended for it.
    bool duplicate;
  };
  for (const Case c : {Case{20, false}, Case{40, true}}) {
    SCOPED_TRACE(c.tail);
    const std::string old = Bytes({Reply("Jane Doe"), Reply("Sysop")});
    const std::string tail(Reply("All").view().substr(0, c.tail));
    ASSERT_EQ(platform::WriteWholeFile(drives_, file_, old + tail), 0);

    DupeDatabase dupes(drives_, dir_.path());
    EXPECT_TRUE(dupes.CheckAndAdd(Reply("Sysop")));
    EXPECT_EQ(dupes.CheckAndAdd(Reply("All")), c.duplicate);
    EXPECT_TRUE(dupes.CheckAndAdd(Reply("All")));
    EXPECT_FALSE(dupes.CheckAndAdd(Reply("Mary Smith")));
    dupes.Close();
    const std::string added = c.duplicate ? "" : std::string(Reply("All").view());
    EXPECT_EQ(Contents(), old + tail + std::string(DupeRec::kSize - c.tail, '\0') + added +
                              std::string(Reply("Mary Smith").view()));
  }
}

TEST_F(DupeDatabaseTest, FileThatCannotBeOpenedDisablesTheCheckForThatReply) {
  const std::string door_path = dir_.path() + "DOOR\\";
  DupeDatabase dupes(drives_, door_path);
  EXPECT_FALSE(dupes.CheckAndAdd(Reply("All")));
  EXPECT_FALSE(dupes.CheckAndAdd(Reply("All")));  // posted again: nothing was recorded

  // The next reply tries again.
  ASSERT_EQ(platform::MakeDirectory(drives_, dir_.path() + "DOOR"), 0);
  EXPECT_FALSE(dupes.CheckAndAdd(Reply("All")));
  EXPECT_TRUE(dupes.CheckAndAdd(Reply("All")));
}

}  // namespace
}  // namespace ks
