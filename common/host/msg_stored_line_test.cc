/*
 * Checks stored lines in both directions: lines of many lengths are written, measured and parsed
 * back, and hand-made byte strings, some cut short, are parsed to see which lines survive.
 */
#include "common/host/msg_stored_line.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(StoredLine, LongLinesAreSplitWithoutLosingText) {
  // The lengths lie on both sides of the multiples of 255 where a further piece begins: 510
  // characters fill two pieces, 511 need three.
  for (size_t length : {0u, 1u, 254u, 255u, 256u, 510u, 511u, 600u}) {
    std::string line;
    for (size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    std::string text = "X";  // what was there before is kept
    AppendStoredLine(&text, line);
    EXPECT_EQ(text.size(), 1 + StoredSize(line)) << length;

    // The "X" is skipped, since its value would be taken for a length byte.
    ParsedText parsed = ParseStoredLines(std::string_view(text).substr(1));
    EXPECT_TRUE(parsed.complete);
    std::string joined;
    for (const std::string& piece : parsed.lines) {
      EXPECT_LE(piece.size(), kStoredLineMax);
      joined += piece;
    }
    EXPECT_EQ(joined, line) << length;
    // Rounding up would give 0 pieces for the empty line, yet it is stored as one empty piece.
    EXPECT_EQ(parsed.lines.size(), length == 0 ? 1 : (length + 254) / 255) << length;
  }
}

TEST(StoredLine, ParsingStopsAtALengthThatRunsPastTheText) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool complete;
  };
  // The two zero bytes need an explicit size, or the string would end at the first of them. The
  // 0xFF case also shows that length bytes are read as unsigned: 255, not -1.
  const Case cases[] = {
      {"", {}, true},
      {std::string("\0\0", 2), {"", ""}, true},
      {"\x02hi\x03you", {"hi", "you"}, true},
      {"\x02hi\x04you", {"hi"}, false},  // one byte short
      {"\x02hi\x05", {"hi"}, false},     // a length byte alone
      {"\xFFhi", {}, false},
  };
  for (const Case& c : cases) {
    ParsedText parsed = ParseStoredLines(c.text);
    EXPECT_EQ(parsed.lines, c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(parsed.complete, c.complete) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace ks
