/*
 * Checks SplitReplyText on small texts, first for line ends, then for long lines and binary bytes.
 */
#include "door/bluewave/bw_reply_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

using Lines = std::vector<std::string>;

TEST(ReplyTextTest, EveryKindOfLineEndEndsALineAndIsNoPartOfIt) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  for (const Case& c : {
           // A line end closes a line and opens none: a lone CR LF gives one empty line, not two.
           Case{"one\r\ntwo\r\n", {"one", "two"}},
           Case{"one\ntwo\n", {"one", "two"}},
           Case{"one\rtwo\r", {"one", "two"}},
           Case{"one\r\n\r\nthree", {"one", "", "three"}},
           Case{"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
           Case{"mixed\r\nends\nhere\rlast", {"mixed", "ends", "here", "last"}},
           Case{"dos end\r\n\x1A", {"dos end"}},
           Case{"", {}},
           Case{"\r\n", {""}},
       }) {
    EXPECT_EQ(SplitReplyText(c.bytes), c.lines) << c.bytes;
  }
}

TEST(ReplyTextTest, LongLinesAreSplitAndBinaryBytesKept) {
  const std::string long_line(300, 'x');
  const Lines lines = SplitReplyText(long_line + "\r\nnext");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], std::string(45, 'x'));
  EXPECT_EQ(lines[2], "next");
  // The length is given because the text begins with a zero byte. Its 1Ah is not at the very end,
  // so it must stay.
  const std::string binary("\x00\x01\xFF\x1A\x7F", 5);
  EXPECT_EQ(SplitReplyText(binary + "\n"), Lines{binary});
}

}  // namespace
}  // namespace ks
