/*
 * Checks AccessConditionProblem with conditions that must give "" and with one or more examples of
 * each mistake it reports.
 */
#include "kssetup/access_lint.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(AccessLint, CleanConditionsPass) {
  for (const char* condition :
       {"", "s255", "S20FA|D255", "(s50|fB)&!fC", "N12", "GM", "FA", "^", "%", "!S20", "EA"})
    EXPECT_EQ(AccessConditionProblem(condition), "") << condition;
}

// `problem` need only be part of the answer, so the wording around it may change. In "s20f" the
// S20 is consumed whole, which leaves F as the letter at the end.
TEST(AccessLint, TellsTheMistakesTheBbsPassesOverSilently) {
  struct Case {
    const char* condition;
    const char* problem;
  } cases[] = {
      {"s", "the letter S at the end has no value and tests nothing"},
      {"s20f", "the letter F at the end"},
      {"S 255", "a blank"},
      {"255", "digits that follow no letter"},
      {"(s20", "a \"(\" without its \")\""},
      {"s20)", "a \")\" without its \"(\""},
      {"s20!", "negates nothing"},
      {"s>20", "the character \">\""},
  };
  for (const Case& c : cases)
    EXPECT_NE(AccessConditionProblem(c.condition).find(c.problem), std::string::npos)
        << c.condition << ": " << AccessConditionProblem(c.condition);
}

}  // namespace
}  // namespace ks
