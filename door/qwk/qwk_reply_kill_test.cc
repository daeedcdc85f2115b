// A toss killed with SIGKILL at random moments, and tossed again.
//
// What a kill may leave, and what the next toss makes of it:
//   - a text in a .DAT whose header was never written: nothing points at
//     it, and the reply was not recorded, so the next toss posts it;
//   - a header or fingerprint torn mid-write (the kernel stops a write
//     between two pages for a kill): the next append cuts off the torn
//     header, or completes the torn fingerprint;
//   - a reply posted whose fingerprint was not yet written: the next toss
//     posts it a second time. A fingerprint is written only after the
//     post, so no reply is ever lost; at most the reply in flight at each
//     kill is posted twice.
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

TEST(QwkTossKilled, EveryReplyIsPostedOnceOrForTheRepliesInFlightTwiceAndBasesStayWhole) {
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
  }
  size_t before_last = 0;
  for (const char* stem : fixture::kMixedStems)
    before_last += CheckBase(tree.Msgs(), stem).tags.size();
  const int status = WaitFor(tree.StartToss());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // After the last toss: whole records everywhere, every reply posted, and
  // twice at most for the replies in flight at a kill.
  std::map<std::string, int> posts;
  for (const char* stem : fixture::kMixedStems) {
    const BaseCheck check = CheckBase(tree.Msgs(), stem);
    EXPECT_EQ(check.torn_tail, 0u) << stem;
    for (const std::string& tag : check.tags) {
      EXPECT_STREQ(stem, fixture::StemOfMixedReply(std::stoi(tag.substr(1)))) << tag;
      ++posts[tag];
    }
  }
  EXPECT_EQ(Contents(tree.Dupes()).size() % DupeRec::kSize, 0u);
  int twice = 0;
  for (int i = 0; i < kReplies; ++i) {
    const int count = posts["K" + std::to_string(i)];
    EXPECT_GE(count, 1) << "reply K" << i << " was lost";
    EXPECT_LE(count, 2) << "reply K" << i;
    twice += count == 2;
  }
  EXPECT_LE(twice, landed);
  std::cout << "[          ] " << landed << " of " << kKills << " kills during a toss, "
            << before_last << " posts before the last toss, " << twice << " posted twice, " << torn
            << " torn records after a kill\n";
}

}  // namespace
}  // namespace ks
