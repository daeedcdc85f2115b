// A toss killed with SIGKILL at random moments, and tossed again.
//
// What a kill may leave, and what the next toss makes of it:
//   - a text in a .DAT whose header was never written: nothing points at
//     it, and the reply was not recorded, so the next toss posts it;
//   - a header or fingerprint torn mid-write (the kernel stops a write
//     between two pages for a kill): the next append cuts off the torn
//     header, or completes the torn fingerprint;
//   - a reply posted whose fingerprint was not yet written: the node's
//     journal still names that post, so the next toss finds it in its base
//     and records its fingerprint instead of posting it again;
//   - a journal written for a reply whose header never went out: the next
//     toss finds no such header and posts the reply.
// A fingerprint is written only after the post, so no reply is lost; with
// the journal none is posted twice either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/doorfiles/dupe_rec.h"
#include "common/doorfiles/toss_journal.h"
#include "tests/fixture/random.h"
#include "tests/fixture/toss_tree.h"

namespace ks {
namespace {

using fixture::BaseCheck;
using fixture::CheckBase;
using fixture::Contents;
using fixture::TossTree;
using fixture::WaitFor;

using Clock = std::chrono::steady_clock;

constexpr int kReplies = 1000;
constexpr int kKills = 20;

// True when the journal a kill left names a post in flight.
bool HoldsPost(const std::string& journal) {
  if (journal.size() != TossJournalRec::kSize) return false;
  const TossJournalRec held(journal);
  return static_cast<uint32_t>(held.Get(TossJournalRec::Check)) == held.CheckValue();
}

// True when the journal a kill left names a post that was made but whose
// fingerprint DUPES.KS lacks: the case that would be posted twice.
bool PostedWithoutFingerprint(const TossTree& tree, const std::string& journal) {
  if (!HoldsPost(journal)) return false;
  const TossJournalRec held(journal);
  const std::string dupes = Contents(tree.Dupes());
  const DupeRec fingerprint(held.Get(TossJournalRec::Fingerprint));
  for (size_t at = 0; at + DupeRec::kKeySize <= dupes.size(); at += DupeRec::kSize) {
    if (dupes.compare(at, DupeRec::kKeySize, fingerprint.Key()) == 0) return false;
  }
  std::string name = held.Get(TossJournalRec::HeaderFile);
  name = name.substr(name.find_last_of("\\/") + 1);
  const std::string headers = Contents(tree.Msgs() + name);
  const MsgHeaderRec given = WithoutAppendedFields(MsgHeaderRec(held.Get(TossJournalRec::Header)));
  const size_t first = static_cast<uint32_t>(held.Get(TossJournalRec::FirstRecord));
  for (size_t at = first * MsgHeaderRec::kSize; at + MsgHeaderRec::kSize <= headers.size();
       at += MsgHeaderRec::kSize) {
    if (WithoutAppendedFields(MsgHeaderRec(headers.substr(at, MsgHeaderRec::kSize))) == given)
      return true;
  }
  return false;
}

TEST(QwkTossKilled, EveryReplyIsPostedExactlyOnceAndBasesStayWhole) {
  const std::string reply_file = fixture::MixedReplyFile(kReplies, "K");

  // How long a whole toss takes here, child process and all.
  std::chrono::microseconds whole{};
  {
    TossTree scratch(reply_file);
    const Clock::time_point start = Clock::now();
    const int status = WaitFor(scratch.StartToss());
    whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  TossTree tree(reply_file);
  fixture::Random random(20261225);
  int landed = 0;  // kills that ended a toss before its end
  size_t torn = 0;
  int journalled = 0;  // kills that left a post in flight in the journal
  int unrecorded = 0;  // of them, kills between a post and its fingerprint
  for (int kill_number = 0; kill_number < kKills; ++kill_number) {
    // Each toss skips what is posted, so a short stretch of the whole toss
    // reaches new replies; twenty of them go through much of the packet.
    const auto delay =
        std::chrono::microseconds(random.Below(static_cast<uint32_t>(whole.count() / 3 + 1)));
    const pid_t toss = tree.StartToss();
    std::this_thread::sleep_for(delay);
    kill(toss, SIGKILL);
    const int status = WaitFor(toss);
    if (WIFSIGNALED(status)) ++landed;
    SCOPED_TRACE("kill " + std::to_string(kill_number) + " after " + std::to_string(delay.count()) +
                 " us");
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    for (const char* stem : fixture::kMixedStems)
      torn += CheckBase(tree.Msgs(), stem).torn_tail != 0;
    torn += Contents(tree.Dupes()).size() % DupeRec::kSize != 0;
    const std::string journal = Contents(tree.Temp() + "TOSSJNL.1");
    EXPECT_TRUE(journal.empty() || journal.size() == TossJournalRec::kSize) << journal.size();
    journalled += HoldsPost(journal);
    unrecorded += PostedWithoutFingerprint(tree, journal);
  }
  size_t before_last = 0;
  for (const char* stem : fixture::kMixedStems)
    before_last += CheckBase(tree.Msgs(), stem).tags.size();
  const int status = WaitFor(tree.StartToss());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // After the last toss: whole records everywhere, every reply posted once
  // in all the bases, a fingerprint for each, and no journal left.
  std::map<std::string, int> posts;
  for (const char* stem : fixture::kMixedStems) {
    const BaseCheck check = CheckBase(tree.Msgs(), stem);
    EXPECT_EQ(check.torn_tail, 0u) << stem;
    for (const std::string& tag : check.tags) {
      EXPECT_STREQ(stem, fixture::StemOfMixedReply(std::stoi(tag.substr(1)))) << tag;
      ++posts[tag];
    }
  }
  // A fingerprint torn short of its key is completed as a record of its own.
  const size_t fingerprints = Contents(tree.Dupes()).size() / DupeRec::kSize;
  EXPECT_EQ(Contents(tree.Dupes()).size() % DupeRec::kSize, 0u);
  EXPECT_GE(fingerprints, static_cast<size_t>(kReplies));
  EXPECT_LE(fingerprints, kReplies + torn);
  EXPECT_FALSE(std::filesystem::exists(tree.Temp() + "TOSSJNL.1"));
  for (int i = 0; i < kReplies; ++i) {
    const int count = posts["K" + std::to_string(i)];
    EXPECT_GE(count, 1) << "reply K" << i << " was lost";
    EXPECT_LE(count, 1) << "reply K" << i << " was posted twice";
  }
  EXPECT_EQ(posts.size(), static_cast<size_t>(kReplies));
  std::cout << "[          ] " << landed << " of " << kKills << " kills during a toss, "
            << before_last << " posts before the last toss, " << journalled
            << " kills left a post in the journal (" << unrecorded
            << " of them between a post and its fingerprint), " << torn
            << " torn records after a kill\n";
}

}  // namespace
}  // namespace ks
