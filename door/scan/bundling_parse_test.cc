/*
 * Checks the parser alone, with plain strings and no session or scan table. One table drives the
 * token splitting, and two shorter tests cover how area arguments and counts are read. The split
 * and the reading are separate steps, so several rows expect a verb whose argument or count the
 * later step refuses.
 */
#include "door/scan/bundling_parse.h"

#include <gtest/gtest.h>

#include <limits>

namespace ks {
namespace {

TEST(ParseBundlingToken, EachTokenAsksForOneCommand) {
  using V = BundlingVerb;
  // Argument and count are the raw texts cut from the token, before any check that they are
  // numbers. The last field is marks_changed, which is false for a L n and a B n because those
  // count only once carried out.
  struct Case {
    const char* token;
    bool interactive;
    V verb;
    const char* argument;
    const char* count;
    bool changed;
  } cases[] = {
      {"P", true, V::kUnrecognizable, "", "", false},
      {"-", true, V::kUnrecognizable, "", "", false},
      {"M", true, V::kUnrecognizable, "", "", false},
      {"A", true, V::kToAll, "", "", true},  // needs an area, but no message
      {"B", true, V::kIgnored, "", "", true},
      {"Q", true, V::kIgnored, "", "", false},
      {"!", true, V::kStop, "", "", false},
      {"R", true, V::kRelist, "", "", false},
      {"?", true, V::kShortHelp, "", "", false},
      {"D", true, V::kDetailedHelp, "", "", false},
      {"P3", true, V::kPersonal, "3", "", true},
      {"-*", true, V::kSkip, "*", "", true},
      {"+ALL", true, V::kUnskip, "ALL", "", true},
      {"E5", true, V::kEverything, "5", "", true},
      {"N4", true, V::kNoUpdate, "4", "", false},
      {"U4", true, V::kUpdate, "4", "", false},
      {"K3", true, V::kKeyword, "3", "", true},
      {"F3", true, V::kFilter, "3", "", true},
      {"BN7", true, V::kMarkN, "7", "", true},
      {"BO*", true, V::kUnmarkN, "*", "", true},
      {"M2", true, V::kMacro, "2", "", false},
      {"M2", false, V::kIgnored, "", "", false},  // no macro runs another
      {"5L10", true, V::kLastN, "5", "10", false},
      {"*L10", true, V::kLastN, "*", "10", false},
      {"5B3", true, V::kFirstN, "5", "3", false},
      {"12345L99999", true, V::kLastN, "12345", "99999", false},
      {"12345L999999", true, V::kIgnored, "", "", false},  // 12 characters
      {"123456L1", true, V::kIgnored, "", "", false},      // L at position 7
      {"1L", true, V::kIgnored, "", "", false},
      {"L55", true, V::kLastN, "", "55", false},  // no area: does nothing
      {"ALLL10", true, V::kToAll, "LLL10", "", true},
      {"5LB3", true, V::kLastN, "5", "B3", false},  // L first: not a number
      {"E5L3", true, V::kEverything, "5L3", "", true},
  };
  for (const Case& c : cases) {
    // A new command for each row, so empty expected texts also prove that a refused token left
    // nothing behind in argument or count.
    BundlingCommand command = ParseBundlingToken(c.token, c.interactive);
    // The token is printed with each failure, since all rows share these lines.
    EXPECT_EQ(command.verb, c.verb) << c.token;
    EXPECT_EQ(command.argument, c.argument) << c.token;
    EXPECT_EQ(command.count, c.count) << c.token;
    EXPECT_EQ(command.marks_changed, c.changed) << c.token;
  }
}

// The area count is 5 throughout, so "5" is the last number accepted and "6" the first refused.
// "4294967297" is 2^32 + 1 and would become area 1 if it were cut to 32 bits before the range
// check.
TEST(ParseAreaArgument, EveryAreaOrOneInRange) {
  for (const char* every : {"*", "ALL", "all", "All"}) {
    auto named = ParseAreaArgument(every, 5);
    ASSERT_TRUE(named) << every;
    EXPECT_TRUE(named->every);
  }
  auto five = ParseAreaArgument("5", 5);
  ASSERT_TRUE(five);
  EXPECT_FALSE(five->every);
  EXPECT_EQ(five->area, 5u);
  for (const char* bad :
       {"", "0", "6", "x", "3x", "-3", "+3", " 3", "AL", "99999999999999999999999", "4294967297"}) {
    EXPECT_FALSE(ParseAreaArgument(bad, 5)) << bad;
  }
}

// Zero is a valid count, unlike a zero area. "B3" is the count text that "5LB3" leaves, so that
// token names an area but no usable count.
TEST(ParseCount, DigitsOnlyAndHeldTo32Bits) {
  EXPECT_EQ(ParseCount("10"), 10u);
  EXPECT_EQ(ParseCount("0"), 0u);
  EXPECT_EQ(ParseCount("99999999999999"), std::numeric_limits<uint32_t>::max());
  for (const char* bad : {"", "-5", "1a", "B3", "*"}) EXPECT_FALSE(ParseCount(bad)) << bad;
}

}  // namespace
}  // namespace ks
