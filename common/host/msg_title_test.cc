#include "common/host/msg_title.h"

#include <gtest/gtest.h>

#include "tests/fixture/message_fixture.h"

namespace ks {
namespace {

TEST(StripBaseTitle, PipeAndCaretCodesAreDropped) {
  EXPECT_EQ(StripBaseTitle(fixture::LocalBase("CHAT", 1, fixture::kColoredTitle)), "Local Chat");
}

TEST(StripBaseTitle, CodesAreSkippedByLengthNotByMeaning) {
  struct Case {
    const char* title;
    const char* shown;
  };
  const Case cases[] = {
      {"General", "General"}, {"|15|00", ""},    {"a|xyb", "ab"},  // any two characters after "|"
      {"||12x", "2x"},     // the second "|" is part of the first code
      {"^^3x", "3x"},      // so is the second "^"
      {"Chat|0", "Chat"},  // cut off by the end of the title
      {"Chat|", "Chat"},      {"Chat^", "Chat"}, {"|09A ^3B |14C", "A B C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTitleCodes(c.title), c.shown) << c.title;
  }
}

}  // namespace
}  // namespace ks
