// A toss that runs out of disk space, at several points, and the toss after
// the space is freed.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/doorfiles/dupe_rec.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/small_disk.h"
#include "tests/fixture/toss_tree.h"

namespace ks {
namespace {

using fixture::BaseCheck;
using fixture::CheckBase;
using fixture::Contents;
using fixture::ExitCodeOf;
using fixture::TossTree;
using fixture::WaitFor;

constexpr int kReplies = 300;

// Every whole header points inside its .DAT, no header is torn, and the
// .DAT ends where the last header's text ends: no text of a header that
// was never written is left.
void ExpectBasesWhole(const TossTree& tree, std::map<std::string, int>* posts) {
  for (const char* stem : fixture::kMixedStems) {
    const BaseCheck check = CheckBase(tree.Msgs(), stem);
    EXPECT_EQ(check.torn_tail, 0u) << stem;
    EXPECT_EQ(check.text_size, check.text_end) << stem;
    for (const std::string& tag : check.tags) ++(*posts)[tag];
  }
  EXPECT_EQ(Contents(tree.Dupes()).size() % DupeRec::kSize, 0u);
}

TEST(QwkTossDiskFull, TheTossStopsWith101LeavingEveryFileWholeAndTheNextTossPostsTheRest) {
  struct Case {
    const char* dir;  // what is on the small disk: the bases, or DUPES.KS
    uint64_t bytes;
  };
  // The toss needs about 120 KiB for its bases and 14 KiB for DUPES.KS; each
  // size runs out in another file and another write.
  const Case cases[] = {{"msgs", 8192},  {"msgs", 20480}, {"msgs", 53248},
                        {"msgs", 90112}, {"door", 4096},  {"door", 8192}};
  const std::string reply_file = fixture::MixedReplyFile(kReplies, "F");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " on " + std::to_string(c.bytes) + " bytes");
    TossTree tree(reply_file);
    const std::string dir = std::string(c.dir) == "msgs" ? tree.Msgs() : tree.Door();
    fixture::SmallDisk disk(dir, c.bytes);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason();

    EXPECT_EQ(ExitCodeOf(WaitFor(tree.StartToss())), 101);
    std::map<std::string, int> posts;
    ExpectBasesWhole(tree, &posts);
    EXPECT_GT(posts.size(), 0u);
    EXPECT_LT(posts.size(), static_cast<size_t>(kReplies));

    // Space freed: the same packet again posts what is missing.
    disk.Resize(4 << 20);
    EXPECT_EQ(ExitCodeOf(WaitFor(tree.StartToss())), 0);
    posts.clear();
    ExpectBasesWhole(tree, &posts);
    int twice = 0;
    for (int i = 0; i < kReplies; ++i) {
      const std::string tag = "F" + std::to_string(i);
      EXPECT_GE(posts[tag], 1) << tag << " was lost";
      twice += posts[tag] > 1;
    }
    // A reply posted whose fingerprint found no room is still journalled:
    // the next toss records its fingerprint instead of posting it again.
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(Contents(tree.Dupes()).size(), kReplies * DupeRec::kSize);
  }
}

}  // namespace
}  // namespace ks
