/*
 * Checks the text helpers against literal expected results, partly call by call and partly through
 * tables run in a loop. Inputs with a NUL inside are built as std::string with an explicit length,
 * because a plain literal turned into a text ends at its first NUL. The checks are EXPECT macros,
 * so a failing row does not stop the rows after it; the loops name the row by SCOPED_TRACE or a
 * streamed message.
 */
#include "common/util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

// The punctuation sits right beside the letters in ASCII: "@" and "[" just outside A to Z, "`" and
// "{" just outside a to z. A range check that is off by one at either end changes one of them.
TEST(TextTest, CaseTouchesAsciiLettersOnly) {
  // 0x81 (u umlaut) and 0x9A (U umlaut) are letters of code page 437 that
  // must pass unchanged.
  EXPECT_EQ(UpperCase("abc xyz \x81\x9A{}@[`"), "ABC XYZ \x81\x9A{}@[`");
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('Z'), 'z');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('['), '[');
  // Where plain char is signed this byte is negative, so it also covers a range comparison on a
  // value below zero.
  EXPECT_EQ(LowerChar('\x9A'), '\x9A');
}

// Only a blank starts a new word, so the letters after "-" and "'" go to lower case: "o'BRIEN"
// gives "O'brien".
TEST(TextTest, ProperCaseAndNameParts) {
  struct Case {
    const char* name;
    const char* proper;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"JOHN Q PUBLIC", "John Q Public", "John Q", "Public"},
      {"CHER", "Cher", "Cher", "Cher"},
      {"mary-ann o'BRIEN", "Mary-ann O'brien", "Mary-ann", "O'brien"},
      {"", "", "", ""},
      // A trailing blank leaves an empty last name; a leading one an empty first.
      {"BOB ", "Bob ", "Bob", ""},
      {" BOB", " Bob", "", "Bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProperCase(c.name), c.proper);
    EXPECT_EQ(FirstName(c.name), c.first);
    EXPECT_EQ(LastName(c.name), c.last);
  }
}

TEST(TextTest, TrimAndRemove) {
  EXPECT_EQ(TrimLeading("   a b  ", ' '), "a b  ");
  EXPECT_EQ(TrimTrailing("   a b  ", ' '), "   a b");
  // Trimming keeps no last digit: a number of zeros only becomes the empty text, not "0".
  EXPECT_EQ(TrimLeading("0007", '0'), "7");
  EXPECT_EQ(TrimLeading("0000", '0'), "");
  EXPECT_EQ(TrimTrailing("\\\\", '\\'), "");
  EXPECT_EQ(TrimTrailing("", ' '), "");
  EXPECT_EQ(RemoveChar("a-b--c-", '-'), "abc");
  // The length 3 keeps the NUL and the "b" in the input; from the bare literal the text would be
  // just "a", and nothing would be removed.
  EXPECT_EQ(RemoveChar(std::string("a\0b", 3), '\0'), "ab");
}

// Both directions cut from the end: "ABCDEFG" to 5 is "ABCDE" for PadLeft as well, not the last
// five characters. A width of zero or below gives the empty text.
TEST(TextTest, PaddingCutsAndFills) {
  struct Case {
    const char* text;
    int width;
    const char* right;
    const char* left;
  };
  const Case cases[] = {
      {"ABC", 5, "ABC  ", "  ABC"}, {"ABCDEFG", 5, "ABCDE", "ABCDE"},
      {"42", 5, "42   ", "   42"},  {"ABC", 3, "ABC", "ABC"},
      {"ABC", 0, "", ""},           {"ABC", -4, "", ""},
      {"", 2, "  ", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(c.width));
    EXPECT_EQ(PadRight(c.text, c.width), c.right);
    EXPECT_EQ(PadLeft(c.text, c.width), c.left);
  }
}

TEST(TextTest, BuiltTextsStopAt255) {
  EXPECT_EQ(PadRight("x", 300).size(), 255u);
  // The limit has to shorten the fill, not the finished text: 299 blanks and "x" cut at 255 would
  // lose the "x".
  EXPECT_EQ(PadLeft("x", 300), std::string(254, ' ') + "x");
  EXPECT_EQ(RepeatChar('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(RepeatChar('=', 0), "");
  EXPECT_EQ(RepeatChar('=', -1), "");
  EXPECT_EQ(RepeatChar('=', 1000).size(), 255u);
  EXPECT_EQ(ZeroPad(5, 400).size(), 255u);
}

TEST(TextTest, NumbersAsText) {
  EXPECT_EQ(YesNoText(true), "Yes");
  EXPECT_EQ(YesNoText(false), "No");
  EXPECT_EQ(NumberText(0), "0");
  // 2147483648 does not fit a 32-bit int, so the smallest value is written as a subtraction. It
  // also has no positive counterpart in 32 bits, which rules out simply negating it.
  EXPECT_EQ(NumberText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(NumberText(2147483647), "2147483647");
  EXPECT_EQ(ZeroPad(7, 2), "07");
  // The width is a minimum: a longer number keeps all its digits.
  EXPECT_EQ(ZeroPad(1997, 2), "1997");
  EXPECT_EQ(ZeroPad(0, 3), "000");
  EXPECT_EQ(ZeroPad(42, 0), "42");
  // "0" goes in front of the whole text, sign included.
  EXPECT_EQ(ZeroPad(-5, 3), "0-5");
}

// 999 and 999999 fill their groups exactly and must get no comma in front. The negative rows do
// the same for the sign: counting "-" as a digit would turn -123 into "-,123".
TEST(TextTest, WithCommasGroupsThreeDigitsFromTheRight) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"},
      // Not expected from callers; the sign stays outside the groups.
      {-123, "-123"},
      {-1234, "-1,234"},
      {-2147483647 - 1, "-2,147,483,648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(WithCommas(value), text) << value;
}

// The rows at 2147483647 and -2147483648 are the last values accepted, and one step further on
// either side gives -1. The "-1" row cannot tell a parsed value from a refusal, since both read
// the same.
TEST(TextTest, TextNumberReadsWholeDecimalsOnly) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"+5", 5},
      {"-5", -5},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"12x", -1},
      {"-1", -1},
      {"", -1},
      {"-", -1},
      {"+", -1},
      {" 5", -1},
      {"5 ", -1},
      {"1.5", -1},
      {"--5", -1},
      {"2147483648", -1},
      {"-2147483649", -1},
      // Far past any integer type: refused, not wrapped.
      {"99999999999999999999999999999999", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextNumber(text), value) << '"' << text << '"';
  // The literal is in two pieces because "\03" would be read as a single octal escape. The four
  // characters are "1", "2", NUL and "3"; a reader that stopped at the NUL would return 12 instead
  // of refusing the text.
  EXPECT_EQ(TextNumber(std::string("12\0"
                                   "3",
                                   4)),
            -1);
}

TEST(TextTest, HexWordIsFourUpperCaseDigits) {
  EXPECT_EQ(HexWord(48879), "BEEF");
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(0x0A1), "00A1");
  EXPECT_EQ(HexWord(0xFFFF), "FFFF");
}

// The shortest of three limits wins: the NUL after "ABC", the maximum of 4, or 255 when the
// maximum of 1000 and the 300 bytes both allow more.
TEST(TextTest, CharArrayTextStopsAtNulAndMaximum) {
  EXPECT_EQ(CharArrayText(std::string("ABC\0DEF", 7), 10), "ABC");
  EXPECT_EQ(CharArrayText(std::string("ABCDEFG", 7), 10), "ABCDEFG");
  EXPECT_EQ(CharArrayText(std::string("ABCDEFG", 7), 4), "ABCD");
  EXPECT_EQ(CharArrayText(std::string("\0ABC", 4), 10), "");
  EXPECT_EQ(CharArrayText(std::string(300, 'x'), 1000).size(), 255u);
}

// A code cut short by the end of the text takes what is left, so "|1" and "^" vanish whole. Codes
// are read from left to right and what they take is not looked at again: in "^^^x" the first "^"
// takes the second, and the third takes "x".
TEST(TextTest, StripColorCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"|15Hi ^3there|", "Hi there"},
      {"plain", "plain"},
      {"|1", ""},
      {"^", ""},
      {"a^", "a"},
      {"|||x", "x"},  // "|" takes the next two characters, whatever they are
      {"^^x", "x"},
      {"^^^x", ""},
      {"|16|00^1A", "A"},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(StripColorCodes(text), stripped) << text;
}

// 2147483647 times 100 is far beyond 32 bits, so that row also shows that the product does not
// wrap before it is held to 255. With both values negative the quotient is positive: -1 / -2 gives
// 50.
TEST(TextTest, PercentRoundsHalvesAway) {
  struct Case {
    int32_t part, whole;
    int percent;
  };
  const Case cases[] = {
      {1, 2, 50},
      {1, 3, 33},
      {2, 3, 67},
      {1, 200, 1},  // 0.5 rounds up
      {1, 201, 0},  // just under 0.5
      {3, 8, 38},   // 37.5
      {5, 8, 63},   // 62.5
      {0, 5, 0},
      {5, 5, 100},
      {5, 2, 250},
      {3, 1, 255},  // 300 held to the byte
      {2147483647, 1, 255},
      {-1, 2, 0},  // below 0 held to 0
      {1, 0, 0},   // never passed by callers; no division by zero
      {-1, -2, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Percent(c.part, c.whole), c.percent) << c.part << "/" << c.whole;
}

}  // namespace
}  // namespace ks
