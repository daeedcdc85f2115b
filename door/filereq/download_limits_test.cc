/*
 * Runs CheckDownloadLimits on records altered in memory, with no session or terminal. Each case
 * starts from the same permitted download with the three checks switched on, changes a few fields
 * and names the refusal it expects. The cases sit on both sides of each limit, so a comparison
 * that is off by one shows up. The whole table is repeated for each host generation the fixture
 * supplies.
 */
#include "door/filereq/download_limits.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

class DownloadLimitsTest : public ::testing::TestWithParam<HostGeneration> {};

// Every check on every generation's fields, from the fixture's caller
// (security 50; 300 KB and 4 files up, 1200 KB and 15 files down; 100
// credits) on a host with ratios 100 (KB) and 10 (files) and daily limits of
// 20 files and 2048 KB.
TEST_P(DownloadLimitsTest, EachLimitRefusesItsOwnCase) {
  struct Case {
    const char* what;
    // Gets the config, the user and the request after the defaults are set, so a case can override
    // them.
    std::function<void(HostConfigRec&, HostUserRec&, DownloadAsked&)> change;
    LimitRefusal expected;
  };
  const int level = 50;
  const Case cases[] = {
      {"within every limit", [](auto&, auto&, auto&) {}, LimitRefusal::kNone},
      {"KB ratio passed over",
       [](auto&, HostUserRec& u, auto&) { u.Set(HostUserRec::KbDownloaded, 30000); },
       LimitRefusal::kRatio},
      {"KB ratio reached exactly is allowed",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         // 29990 + 10 is 30000, exactly 100 x 300 KB uploaded.
         u.Set(HostUserRec::KbDownloaded, 29990);
         a.kilobytes = 10;
       },
       LimitRefusal::kNone},
      {"file ratio passed over",
       [](auto&, HostUserRec& u, auto&) { u.Set(HostUserRec::FilesDownloaded, 40); },
       LimitRefusal::kRatio},
      {"no uploads: refused, not divided by zero",
       [](auto&, HostUserRec& u, auto&) {
         // Both products become 0, so the KB check already refuses.
         u.Set(HostUserRec::KbUploaded, 0);
         u.Set(HostUserRec::FilesUploaded, 0);
       },
       LimitRefusal::kRatio},
      {"no uploads, ratios 0: no limit",
       [&](HostConfigRec& c, HostUserRec& u, auto&) {
         u.Set(HostUserRec::KbUploaded, 0);
         u.Set(HostUserRec::FilesUploaded, 0);
         // Both ratios must go to 0, since either one alone would still refuse a caller without
         // uploads.
         c.Set(HostConfigRec::KbRatio(level), 0);
         c.Set(HostConfigRec::FileRatio(level), 0);
       },
       LimitRefusal::kNone},
      {"ratio exempt by flag",
       [](auto&, HostUserRec& u, auto&) {
         // With the 1 KB asked for this makes 30001, over the 30000 allowed, so the flag alone
         // lets the file through.
         u.Set(HostUserRec::KbDownloaded, 30000);
         u.Set(HostUserRec::Flags3, HostUserRec::kRatioExempt);
       },
       LimitRefusal::kNone},
      {"ratio exempt by condition",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         u.Set(HostUserRec::KbDownloaded, 30000);
         a.passes_ratio_exempt = true;
       },
       LimitRefusal::kNone},
      {"ratio checks off",
       [](HostConfigRec& c, HostUserRec& u, auto&) {
         c.Set(HostConfigRec::RatioChecksOn, 0);
         u.Set(HostUserRec::KbDownloaded, 30000);
       },
       LimitRefusal::kNone},
      {"credits short", [](auto&, auto&, DownloadAsked& a) { a.cost = 101; },
       LimitRefusal::kCredit},
      {"credits short after the debit",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         // 100 - 60 leaves 40, one short of the cost.
         u.Set(HostUserRec::Debit, 60);
         a.cost = 41;
       },
       LimitRefusal::kCredit},
      {"credits just enough", [](auto&, auto&, DownloadAsked& a) { a.cost = 100; },
       LimitRefusal::kNone},
      {"free download by flag",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         // 500 is beyond the caller's 100 credits, so the result depends on the exemption.
         a.cost = 500;
         u.Set(HostUserRec::Flags3, HostUserRec::kCreditExempt);
       },
       LimitRefusal::kNone},
      {"free download by condition",
       [](auto&, auto&, DownloadAsked& a) {
         a.cost = 500;
         a.passes_free_download = true;
       },
       LimitRefusal::kNone},
      {"the ratio is checked before the credits",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         // The cost is too high as well, so kRatio shows which check came first.
         a.cost = 500;
         u.Set(HostUserRec::KbDownloaded, 30000);
       },
       LimitRefusal::kRatio},
      {"daily file limit reached",
       [](auto&, HostUserRec& u, auto&) { u.Set(HostUserRec::FilesDownloadedToday, 20); },
       LimitRefusal::kDaily},
      {"daily KB limit passed over",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         // 2000 + 49 is 2049, one over the limit of 2048.
         u.Set(HostUserRec::KbDownloadedToday, 2000);
         a.kilobytes = 49;
       },
       LimitRefusal::kDaily},
      {"daily KB limit reached exactly",
       [](auto&, HostUserRec& u, DownloadAsked& a) {
         u.Set(HostUserRec::KbDownloadedToday, 2000);
         a.kilobytes = 48;
       },
       LimitRefusal::kNone},
      {"a sum past 16 bits does not wrap under the limit",
       [&](HostConfigRec& c, HostUserRec& u, DownloadAsked& a) {
         // The sum is 66000, which would wrap to 464 in 16 bits and slip under 32000.
         c.Set(HostConfigRec::DailyKbLimit(level), 32000);
         // Without this the ratio would refuse first, since 1200 + 34000 KB is over 30000.
         c.Set(HostConfigRec::KbRatio(level), 0);
         u.Set(HostUserRec::KbDownloadedToday, 32000);
         a.kilobytes = 34000;
       },
       LimitRefusal::kDaily},
      {"daily limits off",
       [](HostConfigRec& c, HostUserRec& u, auto&) {
         c.Set(HostConfigRec::DailyLimitsOn, 0);
         u.Set(HostUserRec::FilesDownloadedToday, 20);
       },
       LimitRefusal::kNone},
  };
  fixture::TempDir dir;
  for (const Case& c : cases) {
    // Built anew for every case, so changes do not carry over to the next one.
    BbsFixture bbs(dir.path(), fixture::PathStyle::kNative, GetParam());
    HostConfigRec config = bbs.config();
    // Switched on before the case's change runs, which lets the "off" cases switch them off again.
    config.Set(HostConfigRec::RatioChecksOn, 1);
    config.Set(HostConfigRec::CreditSystemOn, 1);
    config.Set(HostConfigRec::DailyLimitsOn, 1);
    HostUserRec user = bbs.user(BbsFixture::kCaller);
    DownloadAsked asked;
    // 1 KB at a cost of 5 is within every limit for the fixture's caller, so a refusal comes from
    // the case's own change.
    asked.kilobytes = 1;
    asked.cost = 5;
    c.change(config, user, asked);
    EXPECT_EQ(CheckDownloadLimits(config, user, asked), c.expected) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, DownloadLimitsTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks
