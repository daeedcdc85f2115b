// The toss journal as the QWK toss uses it: the posts that a node which
// stopped left in its journal, settled by the next toss on any node.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/doorfiles/dupe_rec.h"
#include "common/doorfiles/toss_journal.h"
#include "common/host/msg_files.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/qwk_toss_rig.h"

namespace ks {
namespace {

using fixture::ReplyFile;
using fixture::TestReply;
using fixture::TossRig;

constexpr std::string_view kRecovered =
    " Recovered the fingerprint of a reply posted before a node stopped";

TestReply Reply(bool email) {
  TestReply reply;
  reply.date = "03-05-01";
  reply.time = "11:58";
  reply.subject = "RE: LUNCH";
  reply.lines = {"Make it noon."};
  if (email) {
    reply.conference = 0;
    reply.to = "MARY SMITH";
  }
  return reply;
}

// A BBS into which a packet was tossed once, and the state a node that
// stopped in the middle of the toss's last post would have left.
class StoppedTossRig : public TossRig {
 public:
  explicit StoppedTossRig(bool email)
      : stem_(email ? "EMAIL" : "GENERAL"), packet_(ReplyFile({Reply(email)})) {
    Toss(packet_);
    EXPECT_EQ(Stored(stem_).size(), 1u);
  }

  std::string Temp() const { return bbs_.NativeDir("temp"); }
  std::string Dupes() const { return bbs_.NativeDir("door") + "DUPES.KS"; }
  std::string JournalPath(int node) const { return Temp() + "TOSSJNL." + std::to_string(node); }
  std::string File(const std::string& path) const {
    std::string bytes;
    CheckDos(platform::ReadWholeFile({}, path, &bytes));
    return bytes;
  }

  // A node posted the last message but stopped before its fingerprint was
  // written: the fingerprint is taken off DUPES.KS, and the node's
  // `*journal` names the post. Unless `posted`, the node stopped before the
  // header went out, after the text: the header is taken off too. The
  // journal closed is a node that stopped; held open (and locked), a node
  // that is tossing.
  void StopInLastPost(bool posted, TossJournal* journal) {
    const MsgBaseFiles files = stem_ == "EMAIL" ? FilesOfEmail(session_.host_config)
                                                : FilesOfBase(session_.host_config, bases_.front());
    const std::string headers_path = bbs_.NativeDir("msgs") + stem_ + ".HDR";
    const std::string headers = File(headers_path);
    const std::string dupes = File(Dupes());
    ASSERT_EQ(dupes.size(), DupeRec::kSize);
    fingerprint_ = DupeRec(dupes);
    std::filesystem::resize_file(Dupes(), 0);
    const uint64_t first = headers.size() / MsgHeaderRec::kSize - 1;
    const MsgHeaderRec written(headers.substr(first * MsgHeaderRec::kSize));
    if (!posted) std::filesystem::resize_file(headers_path, first * MsgHeaderRec::kSize);
    journal->Open();
    pending_ = PendingPost{fingerprint_, files.header_file, static_cast<uint32_t>(first),
                           WithoutAppendedFields(written)};
    journal->Begin(pending_);
  }

  // The same packet uploaded again.
  void TossAgain() {
    WriteReplyFile(packet_);
    TossQwkReplies(session_);
  }

  TossJournal JournalOf(int node) {
    return TossJournal(session_.drives, session_.setup.Get(SetupRec::TempPath), node);
  }

  std::string stem_;
  std::string packet_;
  DupeRec fingerprint_;
  PendingPost pending_;  // what the journal names
};

TEST(QwkTossJournalTest, APostLeftInAStoppedNodesJournalIsRecordedOrPostedOnce) {
  struct Case {
    const char* name;
    int node;     // the node that stopped; the toss again runs on node 1
    bool email;   // the post went to EMAIL, else to GENERAL
    bool posted;  // its header was written before the node stopped
  };
  const Case cases[] = {
      {"another node, posted", 2, false, true},
      {"another node, header never written", 2, false, false},
      {"another node, e-mail posted", 7, true, true},
      {"another node, e-mail never written", 7, true, false},
      {"this node, posted", 1, false, true},
      {"this node, header never written", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedTossRig rig(c.email);
    {
      TossJournal journal = rig.JournalOf(c.node);
      rig.StopInLastPost(c.posted, &journal);
    }  // the node is gone: its journal stays, unlocked
    ASSERT_EQ(rig.File(rig.JournalPath(c.node)).size(), TossJournalRec::kSize);
    const size_t logged = TossRig::Count(rig.LogText(), kRecovered);

    rig.TossAgain();

    // Posted once in all: found and recorded, or posted now.
    EXPECT_EQ(rig.Stored(rig.stem_).size(), 1u);
    EXPECT_EQ(rig.File(rig.Dupes()), std::string(rig.fingerprint_.view()));
    EXPECT_EQ(TossRig::Count(rig.LogText(), kRecovered) - logged, c.posted ? 1u : 0u);
    EXPECT_EQ(TossRig::Count(rig.Screen(), "Skipping duplicate message."), c.posted ? 1u : 0u);
    // Settled: emptied, or (this node's, at the end of its toss) deleted.
    if (c.node == 1) {
      EXPECT_FALSE(std::filesystem::exists(rig.JournalPath(c.node)));
    } else {
      EXPECT_EQ(rig.File(rig.JournalPath(c.node)), "");
    }
  }
}

TEST(QwkTossJournalTest, TheJournalOfANodeThatIsTossingIsLeftAlone) {
  StoppedTossRig rig(false);
  TossJournal live = rig.JournalOf(2);
  rig.StopInLastPost(true, &live);  // open and locked: node 2 is in its post
  const std::string held = rig.File(rig.JournalPath(2));

  rig.TossAgain();

  EXPECT_EQ(rig.File(rig.JournalPath(2)), held);
  EXPECT_EQ(TossRig::Count(rig.LogText(), kRecovered), 0u);
}

TEST(QwkTossJournalTest, WhatIsNoWholeJournalIsEmptiedUnreadAndOtherNamesAreLeftAlone) {
  StoppedTossRig rig(false);
  {
    TossJournal journal = rig.JournalOf(3);
    rig.StopInLastPost(true, &journal);
  }
  {
    // A node that stopped after the post and its fingerprint, before the
    // next reply: its journal's record is settled.
    TossJournal journal = rig.JournalOf(5);
    journal.Open();
    journal.Begin(rig.pending_);
    journal.End();
  }
  // A journal of the post whose check value does not match is not trusted.
  std::string bad_check = rig.File(rig.JournalPath(3));
  bad_check[TossJournalRec::Check.offset] ^= 1;
  CheckDos(platform::WriteWholeFile({}, rig.JournalPath(3), bad_check));
  const std::string torn = bad_check.substr(0, TossJournalRec::kSize / 2);
  CheckDos(platform::WriteWholeFile({}, rig.JournalPath(2), torn));
  CheckDos(platform::WriteWholeFile({}, rig.Temp() + "TOSSJNL.TXT", torn));
  CheckDos(platform::WriteWholeFile({}, rig.Temp() + "TOSSJNL.4X", torn));

  rig.TossAgain();

  EXPECT_EQ(TossRig::Count(rig.LogText(), kRecovered), 0u);
  EXPECT_EQ(rig.File(rig.JournalPath(2)), "");
  EXPECT_EQ(rig.File(rig.JournalPath(3)), "");
  EXPECT_EQ(rig.File(rig.JournalPath(5)), "");
  EXPECT_EQ(rig.File(rig.Temp() + "TOSSJNL.TXT"), torn);
  EXPECT_EQ(rig.File(rig.Temp() + "TOSSJNL.4X"), torn);
}

}  // namespace
}  // namespace ks
