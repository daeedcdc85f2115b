/*
 * Checks the control strings for each emulation without a terminal. ANSI colours are read back by
 * a small SGR reader and compared with the attribute they came from, over all 256 values. The
 * AVATAR, plain and cursor codes are compared byte for byte.
 */
#include "door/terminal/output.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// Reads an SGR sequence the way a terminal does, from the reset state: the
// attribute it leaves. -1 when the bytes are not one well-formed sequence.
int AttributeOfSgr(const std::string& code) {
  // The shortest input let through is the bare escape, '[' and 'm'.
  if (code.size() < 3 || code[0] != 27 || code[1] != '[' || code.back() != 'm') return -1;
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  // The added semicolon ends the last parameter like the others, so the loop needs no extra step
  // after it.
  std::string body = code.substr(2, code.size() - 3) + ";";
  size_t start = 0;
  for (size_t end; (end = body.find(';', start)) != std::string::npos; start = end + 1) {
    std::string part = body.substr(start, end - start);
    // An empty parameter is refused, although a terminal would read it as 0; digits only also
    // keeps stoi from failing on letters.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return -1;
    int n = std::stoi(part);
    if (n == 0) {
      fg = 7, bg = 0, bold = blink = false;
    } else if (n == 1) {
      bold = true;
    } else if (n == 5) {
      blink = true;
    } else if (n >= 30 && n <= 37) {
      fg = PcColorOfAnsi(n - 30);
    } else if (n >= 40 && n <= 47) {
      bg = PcColorOfAnsi(n - 40);
    } else {
      return -1;
    }
  }
  // For "0;1;31;44" the reader holds bold, foreground 4 and background 1, which join to 0x10 | 8 |
  // 4 = 0x1C.
  return (blink ? 0x80 : 0) | bg << 4 | (bold ? 8 : 0) | fg;
}

TEST(OutputTest, AnsiColorIsOneSgrThatGivesTheAttribute) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string code = ColorCode(TerminalEmulation::kAnsi, static_cast<uint8_t>(attribute));
    EXPECT_EQ(AttributeOfSgr(code), attribute) << attribute;
  }
  // The loop converts there and back through the same table, so a wrong but self-inverse table
  // would pass it. These literal sequences pin the real colour numbers.
  EXPECT_EQ(ColorCode(TerminalEmulation::kAnsi, 0x1C), "\x1b[0;1;31;44m");
  EXPECT_EQ(ColorCode(TerminalEmulation::kAnsi, 0x87), "\x1b[0;5;37;40m");
}

// Bit 7 must never show in the attribute byte; it appears only as the second code, after the
// attribute.
TEST(OutputTest, AvatarColorIsAttributeThenBlink) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string code = ColorCode(TerminalEmulation::kAvatar, static_cast<uint8_t>(attribute));
    std::string expected{22, 1, static_cast<char>(attribute & 0x7F)};
    if (attribute & 0x80) expected += std::string{22, 2};
    EXPECT_EQ(code, expected) << attribute;
  }
}

TEST(OutputTest, PlainCallersGetNoCodesButTheFormFeed) {
  for (int attribute = 0; attribute < 256; ++attribute)
    EXPECT_EQ(ColorCode(TerminalEmulation::kNone, static_cast<uint8_t>(attribute)), "");
  EXPECT_EQ(ClearToEolCode(TerminalEmulation::kNone), "");
  EXPECT_EQ(GotoCode(TerminalEmulation::kNone, 5, 5), "");
  EXPECT_EQ(MoveCode(TerminalEmulation::kNone, 3, CursorDirection::kUp), "");
  EXPECT_EQ(ClearScreenCode(TerminalEmulation::kNone), "\f");
  // AVATAR shares the form feed with plain callers, so only ANSI has a clear sequence of its own.
  EXPECT_EQ(ClearScreenCode(TerminalEmulation::kAvatar), "\f");
}

TEST(OutputTest, CursorCodes) {
  EXPECT_EQ(GotoCode(TerminalEmulation::kAnsi, 10, 5), "\x1b[5;10H");
  // AVATAR positions are raw bytes, row before column, not decimal digits as in ANSI.
  EXPECT_EQ(GotoCode(TerminalEmulation::kAvatar, 10, 5), std::string({22, 8, 5, 10}));
  EXPECT_EQ(MoveCode(TerminalEmulation::kAnsi, 3, CursorDirection::kUp), "\x1b[3A");
  EXPECT_EQ(MoveCode(TerminalEmulation::kAnsi, 2, CursorDirection::kDown), "\x1b[2B");
  EXPECT_EQ(MoveCode(TerminalEmulation::kAnsi, 4, CursorDirection::kRight), "\x1b[4C");
  EXPECT_EQ(MoveCode(TerminalEmulation::kAnsi, 1, CursorDirection::kLeft), "\x1b[1D");
  EXPECT_EQ(MoveCode(TerminalEmulation::kAvatar, 2, CursorDirection::kLeft),
            std::string({22, 5, 22, 5}));
  EXPECT_EQ(MoveCode(TerminalEmulation::kAvatar, 1, CursorDirection::kRight), std::string({22, 6}));
  // Zero steps must give no bytes at all, not a sequence with a count of 0.
  EXPECT_EQ(MoveCode(TerminalEmulation::kAnsi, 0, CursorDirection::kUp), "");
  EXPECT_EQ(ClearToEolCode(TerminalEmulation::kAnsi), "\x1b[K");
  EXPECT_EQ(ClearToEolCode(TerminalEmulation::kAvatar), std::string({22, 7}));
}

}  // namespace
}  // namespace ks
