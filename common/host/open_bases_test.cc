/*
 * Posts messages through one OpenBases, as a toss does, and looks at the files and descriptors
 * that result. The tests cover a base replaced between two posts, more bases than may be open at
 * once, and a base that cannot be opened. Messages are read back from disk after Close, so what
 * counts is what the named files hold.
 */
#include "common/host/open_bases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "common/util/failure.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

class OpenBasesTest : public ::testing::Test {
 protected:
  OpenBasesTest() {
    bbs_.WriteAll();
    drives_ = bbs_.Drives();
  }
  std::string Msgs() { return bbs_.NativeDir("msgs"); }
  // Posts one message whose subject and only line are the same text. The host carries a pointer to
  // open_, so successive posts share the files it keeps; the result's index is the place the
  // message got in its base.
  PostedMessage Post(const std::string& stem, const std::string& line) {
    NewMessage message;
    message.header.Set(MsgHeaderRec::Subject, line);
    message.lines = {line};
    const MsgHost host{drives_, bbs_.config(), bbs_.setup().Get(SetupRec::TearLine), &open_};
    MsgBaseRec base = fixture::LocalBase(stem, 1, stem);
    MsgBaseFile no_list;  // a local base's record is not touched
    return AppendMessage(host, no_list, 0, &base, message);
  }
  // Counts this process's descriptors from Linux's /proc. Listing the directory takes a descriptor
  // too, but it does so in every count, so comparing two counts is still exact.
  static size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
  }

  // Members are built in the order declared: dir_ has to come before bbs_, which takes its path.
  fixture::TempDir dir_;
  fixture::BbsFixture bbs_{dir_.path()};
  platform::DriveMap drives_;
  OpenBases open_{drives_};
};

TEST_F(OpenBasesTest, ABaseRewrittenDuringTheTossGetsThePostsAfterIt) {
  Post("GENERAL", "one");
  Post("GENERAL", "two");
  // The host packs the base: new files renamed over the old ones.
  fixture::FixtureMessage kept;
  kept.subject = "kept";
  fixture::WriteMessage(bbs_.NativeDir("temp"), "GENERAL", kept);
  // The rename takes the name away from the file that open_ still holds, leaving it with no links.
  // That is how the next post finds out that it must open the base again.
  fs::rename(bbs_.NativeDir("temp") + "GENERAL.HDR", Msgs() + "GENERAL.HDR");
  fs::rename(bbs_.NativeDir("temp") + "GENERAL.DAT", Msgs() + "GENERAL.DAT");

  const PostedMessage after = Post("GENERAL", "three");
  // The new file holds "kept" at index 0, so the post gets 1; appended to the old file, after
  // "one" and "two", it would have got 2.
  EXPECT_EQ(after.index, 1u);
  open_.Close();
  const auto stored = fixture::ReadMessages(Msgs(), "GENERAL");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].header.Get(MsgHeaderRec::Subject), "kept");
  EXPECT_EQ(stored[1].header.Get(MsgHeaderRec::Subject), "three");
  EXPECT_EQ(stored[1].lines.front(), "three");
}

TEST_F(OpenBasesTest, PostsIntoManyBasesHoldABoundedNumberOfFilesOpen) {
  const size_t before = OpenDescriptors();
  // With 48 bases taken in turn and 16 kept, a base has always been closed again by the time the
  // second round reaches it. An index equal to the round shows that reopening appends to the file
  // instead of starting it anew.
  constexpr int kBases = 3 * OpenBases::kMostOpen;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < kBases; ++b) {
      const std::string stem = "BASE" + std::to_string(b);
      const PostedMessage posted = Post(stem, stem + " " + std::to_string(round));
      EXPECT_EQ(posted.index, static_cast<uint64_t>(round)) << stem;
    }
  }
  // Two files a base, each with a descriptor for appending.
  EXPECT_LE(OpenDescriptors(), before + 4 * OpenBases::kMostOpen);
  open_.Close();
  EXPECT_EQ(OpenDescriptors(), before);
  for (int b = 0; b < kBases; ++b) {
    const std::string stem = "BASE" + std::to_string(b);
    const auto stored = fixture::ReadMessages(Msgs(), stem);
    ASSERT_EQ(stored.size(), 2u) << stem;
    EXPECT_EQ(stored[1].lines.front(), stem + " 1");
  }
}

TEST_F(OpenBasesTest, ABaseThatCannotBeOpenedIsUnrecoverableAndNotKept) {
  // The text file is opened before the header file, so the post fails at the first step.
  fs::create_directory(Msgs() + "BROKEN.DAT");  // a directory where the text file goes
  // The second attempt has to fail in the same way: the entry made for the first is removed before
  // the failure is raised, so no half-opened base is found in the list.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Post("BROKEN", "x");
      ADD_FAILURE() << "posted into a directory";
    } catch (const DosFailure& failure) {
      // DOS error 5 is "access denied".
      EXPECT_EQ(failure.number(), 5);
    }
  }
  // The failures leave the same OpenBases usable for other bases.
  EXPECT_EQ(Post("GENERAL", "fine").index, 0u);
}

}  // namespace
}  // namespace ks
