#include "door/config/area_command.h"

#include <gtest/gtest.h>

#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

TEST(AreaCommandTest, ItemsAreOperationsOnRanges) {
  struct Case {
    const char* item;
    char operation;
    bool valid;
    int64_t low;
    int64_t high;
    const char* bad_text;
  };
  const Case cases[] = {
      {"3", 'T', true, 3, 3, ""},
      {"3-5", 'T', true, 3, 5, ""},
      {"+3-5", '+', true, 3, 5, ""},
      {"-*", '-', true, 1, 40, ""},
      {"*", 'T', true, 1, 40, ""},
      {"2-1", 'T', true, 2, 1, ""},
      {"+7", '+', true, 7, 7, ""},
      {"5-", 'T', false, 0, 0, ""},
      {"-", '-', false, 0, 0, ""},
      {"X", 'T', false, 0, 0, "X"},
      {"3Q", 'T', false, 0, 0, "3Q"},
      {"X-Y", 'T', false, 0, 0, "X"},
      {"3-Y", 'T', false, 0, 0, "Y"},
      {"*-3", 'T', false, 0, 0, "*"},
      {"--3", '-', true, -3, -3, ""},  // a number, but no area has it
      {"1-2-3", 'T', false, 0, 0, "2-3"},
      {"4294967296", 'T', false, 0, 0, "4294967296"},
      {"2147483647", 'T', true, 2147483647, 2147483647, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const AreaItem item = ParseAreaItem(c.item, 40);
    EXPECT_EQ(item.operation, c.operation);
    EXPECT_EQ(item.valid, c.valid);
    if (c.valid) {
      EXPECT_EQ(item.low, c.low);
      EXPECT_EQ(item.high, c.high);
    } else {
      EXPECT_EQ(item.bad_text, c.bad_text);
    }
  }
}

TEST(AreaCommandTest, ItemsAreSplitAtRunsOfBlanks) {
  EXPECT_EQ(SplitAreaItems("1  +3-5   -*"), (std::vector<std::string>{"1", "+3-5", "-*"}));
  EXPECT_TRUE(SplitAreaItems("").empty());
}

TEST(AreaCommandTest, CommandLineKeys) {
  struct Case {
    const char* keys;
    const char* command;
  };
  const Case cases[] = {
      {"q", "Q"},            // a command by itself
      {"]", "]"},            //
      {"3q\r", "3Q"},        // not once something is typed
      {"  1 2  \r", "1 2"},  // blanks at both ends removed
      {"1!@#,.2\r", "12"},   // keys outside the set are ignored
      {"12\b3\r", "13"},     // backspace erases
      {"\b\b\r", ""},        // even on an empty line
      {"\b?", "?"},          // and the line is still empty
      {"-q\r", "-Q"},        //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    fixture::TerminalRig rig;
    rig.line->Receive(c.keys);
    EXPECT_EQ(ReadAreaCommand(rig.terminal), c.command);
  }
  // The line ends by itself after 78 characters.
  fixture::TerminalRig rig;
  rig.line->Receive(std::string(80, '1'));
  EXPECT_EQ(ReadAreaCommand(rig.terminal), std::string(78, '1'));
}

}  // namespace
}  // namespace ks
