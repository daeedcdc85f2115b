/*
 * Checks ParseMaintOptions and NukeDaysValid against tables of inputs and expected results. The
 * parser accepts numbers such as 0, -3 or a huge one held to the limit; it is NukeDaysValid that
 * decides whether a count may remove anyone.
 */
#include "maint/maint_options.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(MaintOptionsTest, ReadsWordsInAnyOrderAndCase) {
  struct Case {
    std::vector<std::string> words;
    bool syntax;  // the syntax screen instead
    bool nuke;
    int64_t days;
    bool pack_dupes, pack_scan;
  } cases[] = {
      {{}, true, false, 0, false, false},
      {{"NUKE=30"}, false, true, 30, false, false},
      {{"packdupes", "nuke=14"}, false, true, 14, true, false},
      {{"PackScan", "PACKDUPES"}, false, false, 0, true, true},
      {{"NUKE=0"}, false, true, 0, false, false},
      {{"NUKE=ABC"}, false, false, 0, false, false},
      {{"NUKE="}, false, false, 0, false, false},
      {{"NUKE=14", "NUKE=1X"}, false, true, 14, false, false},
      {{"NUKE=14", "NUKE=7"}, false, true, 7, false, false},
      {{"NUKE=-3"}, false, true, -3, false, false},
      {{"NUKE=99999999999999999999"}, false, true, 1000000000000, false, false},
      {{"PACKDUPES", "FOO"}, true, false, 0, false, false},
      {{"NUKE"}, true, false, 0, false, false},
      {{"PACKSCAN "}, true, false, 0, false, false},
  };
  for (const Case& c : cases) {
    std::string what;
    // The brackets make a trailing blank visible in a failure message, as in [PACKSCAN ].
    for (const std::string& w : c.words) what += "[" + w + "]";
    const auto options = ParseMaintOptions(c.words);
    ASSERT_EQ(!options.has_value(), c.syntax) << what;
    // A syntax case ends here, since there are no options to read.
    if (!options) continue;
    EXPECT_EQ(options->nuke, c.nuke) << what;
    EXPECT_EQ(options->nuke_days, c.days) << what;
    EXPECT_EQ(options->pack_dupes, c.pack_dupes) << what;
    EXPECT_EQ(options->pack_scan, c.pack_scan) << what;
  }
}

// 24855 x 86400 is 2147472000, under the signed 32-bit limit of 2147483647, while 24856 days give
// 2147558400. 65536 would turn into 0 if it were cut to 16 bits.
TEST(MaintOptionsTest, OnlyDayCountsWhoseSecondsFitInThirtyTwoBitsRemoveAnyone) {
  for (auto [days, valid] : std::initializer_list<std::pair<int64_t, bool>>{
           {0, false}, {1, true}, {24855, true}, {24856, false}, {65536, false}, {-1, false}}) {
    MaintOptions options;
    options.nuke_days = days;
    EXPECT_EQ(options.NukeDaysValid(), valid) << days;
  }
}

}  // namespace
}  // namespace ks
