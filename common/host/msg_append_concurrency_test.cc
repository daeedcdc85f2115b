// Two nodes posting into one base at the same moment.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/host/msg_append.h"
#include "common/host/msg_base_list.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/nodes_at_once.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

constexpr int kPostsPerNode = 1000;

// Posts kPostsPerNode messages as `node`; each names its node and number in
// its subject and in every line, and the lengths vary so that texts of the
// two nodes interleave at odd positions.
void PostAll(fixture::BbsFixture& bbs, char node) {
  const platform::DriveMap drives = bbs.Drives();
  HostConfigRec config = bbs.config();
  SetupRec setup = bbs.setup();
  MsgHost host{drives, config, setup.Get(SetupRec::TearLine)};
  MsgBaseFile bases;
  if (OpenMessageBases(drives, config, &bases) != 0) _exit(2);
  for (int i = 0; i < kPostsPerNode; ++i) {
    MsgBaseRec base{GenerationA()};
    ReadMessageBase(bases, 0, &base);
    const std::string tag = std::string(1, node) + std::to_string(i);
    NewMessage message;
    message.header.Set(MsgHeaderRec::Subject, tag);
    message.lines.assign(1 + i % 5, tag + std::string(static_cast<size_t>(i % 37), node));
    AppendMessage(host, bases, 0, &base, message);
  }
}

TEST(AppendMessageConcurrency, TwoNodesPostingAtOnceKeepEveryMessageWhole) {
  fixture::TempDir dir;
  fixture::BbsFixture bbs(dir.path());
  bbs.WriteAll();
  fixture::AddMessageBase(bbs.NativeDir("data"), fixture::NetworkedBase("FIDO", 1, "Fido"));

  const std::vector<int> statuses =
      fixture::RunNodesAtOnce(2, [&bbs](int node, const std::function<void()>& wait_for_start) {
        wait_for_start();
        PostAll(bbs, static_cast<char>('A' + node));
        return true;
      });
  for (int status : statuses) {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // Every header's text is its own (ReadMessages throws when a header points
  // outside the text file or a line runs past its text), no two texts
  // overlap, and both nodes' posts are all there.
  const std::vector<fixture::StoredMessage> stored =
      fixture::ReadMessages(bbs.NativeDir("msgs"), "FIDO");
  ASSERT_EQ(stored.size(), 2u * kPostsPerNode);
  std::set<std::string> tags;
  std::vector<std::pair<int32_t, int32_t>> extents;
  for (const fixture::StoredMessage& message : stored) {
    const std::string tag = message.header.Get(MsgHeaderRec::Subject);
    const int i = std::stoi(tag.substr(1));
    const std::string line = tag + std::string(static_cast<size_t>(i % 37), tag[0]);
    std::vector<std::string> expected(1 + i % 5, line);
    expected.push_back("--- Kovasend");
    expected.push_back(" * Origin: Kovasend Test BBS (1:234/5)");
    EXPECT_EQ(message.lines, expected) << tag;
    tags.insert(tag);
    const int32_t start_at = message.header.Get(MsgHeaderRec::TextStart);
    extents.emplace_back(start_at, start_at + message.header.Get(MsgHeaderRec::TextLength));
  }
  EXPECT_EQ(tags.size(), 2u * kPostsPerNode);
  std::sort(extents.begin(), extents.end());
  for (size_t k = 1; k < extents.size(); ++k) {
    EXPECT_GE(extents[k].first, extents[k - 1].second) << k;
  }

  MsgBaseFile bases;
  ASSERT_EQ(OpenMessageBases(bbs.Drives(), bbs.config(), &bases), 0);
  MsgBaseRec base{GenerationA()};
  ReadMessageBase(bases, 0, &base);
  EXPECT_TRUE(base.HasFlag(MsgBaseRec::kHasNewPosts));
}

}  // namespace
}  // namespace ks
