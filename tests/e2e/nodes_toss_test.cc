// Eight nodes tossing reply packets into the same base and e-mail at once,
// each a real door process on an automatic local upload (/U).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/doorfiles/dupe_rec.h"
#include "common/host/history_rec.h"
#include "common/host/host_load.h"
#include "common/host/msg_trailer.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/distinct_test_replies.h"
#include "tests/fixture/door_caller.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/nodes_at_once.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

using fixture::BbsFixture;

constexpr int kNodes = 8;
constexpr int kBasePosts = 220;  // of each node's 250 replies
constexpr int kToMary = 20;
constexpr int kToSysop = 10;
// 220 + 20 + 10 = 250 replies a node, 2000 over the eight nodes; the totals checked at the end of
// the test are multiples of these constants.
constexpr int kReplies = kBasePosts + kToMary + kToSysop;
constexpr uint16_t kBaseNumber = 7;
// The same fixed start time for every door. The history check compares the last record of
// HISTORY.DAT before and after, so the doors must all count into that one day's record.
constexpr char kClock[] = "@2001-03-05 12:00:00";

// Binary, so record files come back byte for byte. A file that can't be opened gives an empty
// string, which then fails the size or text check of the caller instead of stopping here.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// For example "N3 R17" for node 3, reply 17. It goes into the reply's text and is also the key by
// which a stored message is matched to its plan.
std::string Tag(int node, int i) { return "N" + std::to_string(node) + " R" + std::to_string(i); }

// What each reply is: its tag names node and number, its place in the
// set keeps its duplicate key apart from every other's.
struct Planned {
  fixture::TestReply reply;
  uint32_t g;  // the index its lines were made with
};

// The result depends on the node alone: the fixture calls this to write the packets and the test
// calls it again to know what to expect, so both must get the same list in the same order.
std::vector<Planned> NodeReplies(int node) {
  std::vector<Planned> replies;
  const int n = node - 1;
  for (int i = 0; i < kReplies; ++i) {
    const std::string tag = Tag(node, i);
    uint32_t g;
    if (i < kBasePosts) {
      // Each node gets its own run of indexes: node 1 has 0 to 219, node 2 has 220 to 439, node 8
      // ends at 1759.
      g = static_cast<uint32_t>(n * kBasePosts + i);
      replies.push_back({fixture::DistinctBaseReply(g, tag, kBaseNumber), g});
    } else if (i < kBasePosts + kToMary) {
      // The index starts again for each kind of mail: node 2's first letter to Mary is i = 220, so
      // 20 + 220 - 220 = 20. An index is therefore unique within its kind only; the tag is unique
      // over all of them.
      g = static_cast<uint32_t>(n * kToMary + i - kBasePosts);
      replies.push_back({fixture::DistinctEmail(g, tag, "MARY SMITH"), g});
    } else {
      g = static_cast<uint32_t>(n * kToSysop + i - kBasePosts - kToMary);
      replies.push_back({fixture::DistinctEmail(g, tag, "SYSOP"), g});
    }
  }
  return replies;
}

class NodesTossTest : public ::testing::Test {
 protected:
  NodesTossTest() {
    bbs_.SetLocal();
    bbs_.setup().Set(SetupRec::DeleteLocalReplies, 0);
    bbs_.WriteAll();
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::LocalBase("GENERAL", kBaseNumber, "General"));
    // A QWK caller from an earlier visit, with GENERAL selected.
    fixture::WriteReturningQwkCaller(bbs_, kBaseNumber);

    // Each node: its DOOR.SYS, and a SETUP.KS of its own whose local upload
    // directory holds that node's reply packet. Everything else is shared.
    for (int node = 1; node <= kNodes; ++node) {
      const std::string n = std::to_string(node);
      // DOOR.SYS lines count from 1. This changes the fixture's own line, which is then written
      // out with the rest for this node, so the loop must set it before building the text.
      bbs_.door_sys_line(4) = n;
      std::string door_sys;
      for (int line = 1; line <= BbsFixture::kDoorSysLines; ++line)
        door_sys += bbs_.door_sys_line(line) + "\r\n";
      std::filesystem::create_directories(NodeDir(node));
      std::ofstream(NodeDir(node) + "DOOR.SYS", std::ios::binary) << door_sys;

      SetupRec setup = bbs_.setup();
      // The same directory in two forms: RecordDir for paths the door reads from its setup or
      // command line, NativeDir for the test's own file calls.
      setup.Set(SetupRec::LocalUploadPath, bbs_.RecordDir("up") + n + "/");
      std::filesystem::create_directories(SetupDir(node));
      std::ofstream(SetupDir(node) + "SETUP.KS", std::ios::binary) << setup.view();

      const std::string up = bbs_.NativeDir("up") + n + "/";
      std::filesystem::create_directories(up);
      std::vector<fixture::TestReply> replies;
      for (const Planned& planned : NodeReplies(node)) replies.push_back(planned.reply);
      std::ofstream(up + "KOVABBS.MSG", std::ios::binary) << fixture::ReplyFile(replies);
      fixture::ZipFiles(up, up + "KOVABBS.REP", {"KOVABBS.MSG"});
    }
  }

  std::string NodeDir(int node) { return bbs_.root() + "node" + std::to_string(node) + "/"; }
  std::string SetupDir(int node) { return bbs_.NativeDir("door") + std::to_string(node) + "/"; }
  HostUserRec DiskUser(uint16_t n) { return LoadHostUser(bbs_.Drives(), bbs_.config(), n).user; }

  // Starts the eight doors together; their exit codes, in node order.
  std::vector<int> TossOnAllNodes() {
    const std::string door = fixture::BuiltProgram("kovasend");
    const std::vector<int> statuses =
        fixture::RunNodesAtOnce(kNodes, [&](int n, const std::function<void()>& wait_for_start) {
          const int node = n + 1;
          for (const auto& [name, value] : bbs_.Environment())
            setenv(name.c_str(), value.c_str(), 1);
          // Set after the fixture's environment and with overwriting on, so the node's own setup
          // directory wins over a value set there.
          setenv("KOVASEND", SetupDir(node).c_str(), 1);
          setenv("KOVASEND_CONSOLE", (NodeDir(node) + "console.txt").c_str(), 1);
          // Standard input is at its end from the start, so a door that reads it can't hang
          // waiting for a key.
          const int null_in = open("/dev/null", O_RDONLY);
          const int out =
              open((NodeDir(node) + "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (null_in < 0 || out < 0) return false;
          dup2(null_in, 0);
          dup2(out, 1);
          dup2(out, 2);
          // Everything slow or able to fail is done before this wait, so that the doors start as
          // close together as possible and really compete for the shared files.
          wait_for_start();
          fixture::ExecProgram(door,
                               {std::to_string(BbsFixture::kCaller),
                                bbs_.RecordDir("node" + std::to_string(node)), "/U"},
                               kClock);
        });
    std::vector<int> codes;
    for (int status : statuses) codes.push_back(fixture::ExitCodeOf(status));
    return codes;
  }

  fixture::TempDir dir_;
  // Must stay below dir_: members are built in order of declaration, and this one needs the
  // directory's path.
  BbsFixture bbs_{dir_.path()};
};

TEST_F(NodesTossTest, EightNodesPostEveryReplyWholeAndCountEveryOne) {
  const HostUserRec caller_before = DiskUser(BbsFixture::kCaller);
  const HostUserRec mary_before = DiskUser(BbsFixture::kOtherUser);
  const HostUserRec sysop_before = DiskUser(BbsFixture::kSysop);
  const HistoryRec today_before = bbs_.history().back();
  const int32_t posts_before = bbs_.config().Get(HostConfigRec::PostCounter);
  // The waiting mail checks below expect exact sums, so these must fit in 255: Mary gets 8 * 20 =
  // 160 and may start with 95 at most, the sysop gets 80 and may start with 175.
  ASSERT_LE(mary_before.Get(HostUserRec::WaitingMail) + kNodes * kToMary, 255);
  ASSERT_LE(sysop_before.Get(HostUserRec::WaitingMail) + kNodes * kToSysop, 255);

  const int64_t start_ms = fixture::MonotonicMs();
  const std::vector<int> codes = TossOnAllNodes();
  const int64_t took_ms = fixture::MonotonicMs() - start_ms;
  for (int node = 1; node <= kNodes; ++node) {
    EXPECT_EQ(codes[node - 1], 0) << "node " << node << ": "
                                  << ReadFile(NodeDir(node) + "console.txt").substr(0, 4000);
  }

  // Every reply once, with its own text: ReadMessages throws when a header
  // points outside the text file or a file holds a partial record.
  std::map<std::string, Planned> planned;
  for (int node = 1; node <= kNodes; ++node) {
    int i = 0;
    for (const Planned& p : NodeReplies(node)) planned.emplace(Tag(node, i++), p);
  }
  size_t posted = 0;
  for (const char* stem : {"GENERAL", "EMAIL"}) {
    std::vector<std::pair<int32_t, int32_t>> extents;
    for (const fixture::StoredMessage& message :
         fixture::ReadMessages(bbs_.NativeDir("msgs"), stem)) {
      // The tag follows the first six characters of the first line. A message without lines gives
      // an empty tag, which is in no plan and fails the lookup.
      const std::string tag = message.lines.empty() ? "" : message.lines.front().substr(6);
      const auto it = planned.find(tag);
      ASSERT_NE(it, planned.end()) << stem << " holds a text not tossed: " << tag;
      std::vector<std::string> expected = fixture::DistinctLines(tag, it->second.g);
      expected.push_back(SignatureLine());
      EXPECT_EQ(message.lines, expected) << tag;
      EXPECT_EQ(message.header.Get(MsgHeaderRec::Subject), PreparedText(it->second.reply.subject));
      // Taken out once matched, so a second copy of the same reply is no longer found and fails,
      // and whatever is left at the end was never posted. The iterator is invalid from here on.
      planned.erase(it);
      ++posted;
      const int32_t start = message.header.Get(MsgHeaderRec::TextStart);
      extents.emplace_back(start, start + message.header.Get(MsgHeaderRec::TextLength));
    }
    std::sort(extents.begin(), extents.end());
    // Sorted by start, neighbours are enough to prove that no two texts overlap: 0-300 and 300-520
    // pass, 0-300 and 299-520 fail. Gaps are allowed.
    for (size_t k = 1; k < extents.size(); ++k) EXPECT_GE(extents[k].first, extents[k - 1].second);
  }
  EXPECT_EQ(posted, static_cast<size_t>(kNodes * kReplies));
  EXPECT_TRUE(planned.empty()) << planned.size() << " replies not posted, "
                               << (planned.empty() ? "" : planned.begin()->first);

  // DUPES.KS: one whole fingerprint per reply.
  const std::string dupes = ReadFile(bbs_.NativeDir("door") + "DUPES.KS");
  EXPECT_EQ(dupes.size(), static_cast<size_t>(kNodes * kReplies) * DupeRec::kSize);
  // Steps in whole records; a partial one at the end is left to the size check above. A write torn
  // or shifted by another node would put other bytes where Source belongs.
  for (size_t at = 0; at + DupeRec::kSize <= dupes.size(); at += DupeRec::kSize) {
    ASSERT_EQ(DupeRec(dupes.substr(at, DupeRec::kSize)).Get(DupeRec::Source), "QWK") << at;
  }

  std::cout << "[          ] " << kNodes << " doors in " << took_ms << " ms: " << posted
            << " posted, " << dupes.size() / DupeRec::kSize << " fingerprints, exit codes";
  for (int code : codes) std::cout << " " << code;
  std::cout << "\n";

  // The counts of all eight tosses, none lost.
  const HostUserRec caller = DiskUser(BbsFixture::kCaller);
  EXPECT_EQ(caller.Get(HostUserRec::PostCount),
            caller_before.Get(HostUserRec::PostCount) + kNodes * kBasePosts);
  EXPECT_EQ(caller.Get(HostUserRec::EmailCount),
            caller_before.Get(HostUserRec::EmailCount) + kNodes * (kToMary + kToSysop));
  // Mail to the sysop counts twice, as e-mail and as feedback: 240 more e-mails in all, 80 of them
  // feedback.
  EXPECT_EQ(caller.Get(HostUserRec::FeedbackCount),
            caller_before.Get(HostUserRec::FeedbackCount) + kNodes * kToSysop);
  EXPECT_EQ(DiskUser(BbsFixture::kOtherUser).Get(HostUserRec::WaitingMail),
            mary_before.Get(HostUserRec::WaitingMail) + kNodes * kToMary);
  EXPECT_EQ(DiskUser(BbsFixture::kSysop).Get(HostUserRec::WaitingMail),
            sysop_before.Get(HostUserRec::WaitingMail) + kNodes * kToSysop);
  const std::string history = ReadFile(bbs_.NativeDir("data") + "HISTORY.DAT");
  // The last record of the file, cut out by its size. On a file shorter than one record the
  // position wraps round and substr throws.
  const HistoryRec today(GenerationA(),
                         history.substr(history.size() - GenerationA().history.size));
  EXPECT_EQ(today.Get(HistoryRec::Posts),
            today_before.Get(HistoryRec::Posts) + kNodes * kBasePosts);
  EXPECT_EQ(today.Get(HistoryRec::Emails),
            today_before.Get(HistoryRec::Emails) + kNodes * (kToMary + kToSysop));
  EXPECT_EQ(today.Get(HistoryRec::Feedback),
            today_before.Get(HistoryRec::Feedback) + kNodes * kToSysop);
  // Loaded again from disk, where the doors counted. Only base posts raise this counter, by 8 *
  // 220 = 1760; e-mail leaves it alone.
  EXPECT_EQ(LoadHostConfig(bbs_.Drives(), bbs_.setup().Get(SetupRec::RenegadePath))
                .config.Get(HostConfigRec::PostCounter),
            posts_before + kNodes * kBasePosts);
}

}  // namespace
}  // namespace ks
