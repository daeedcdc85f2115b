// Texts and numbers as text.
//
// Texts are strings of code page 437 bytes, the length-prefixed strings of
// the records (at most 255 characters). Upper and lower case mean the ASCII
// letters only; every other byte is left alone. A routine that builds a text
// longer than its input (padding, repeating) cuts it at 255 characters; the
// others never make a text longer than the one they were given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

// The longest text a length-prefixed string holds.
inline constexpr size_t kMaxTextLength = 255;

// Every ASCII letter upper case.
std::string UpperCase(std::string_view text);
// a to z raised; any other character unchanged.
char UpperChar(char c);
// A to Z lowered; any other character unchanged.
char LowerChar(char c);
// The first character upper case; each later one upper case after a blank,
// otherwise lower case: "JOHN Q PUBLIC" gives "John Q Public".
std::string ProperCase(std::string_view text);
// The same into `out` (room for text.size() characters), without making a
// string.
void ProperCaseInto(std::string_view text, char* out);
// The part before the last blank (the whole name without one), ProperCase'd.
std::string FirstName(std::string_view name);
// The part after the last blank (the whole name without one), ProperCase'd.
std::string LastName(std::string_view name);

// The text without every `c` at its start.
std::string TrimLeading(std::string_view text, char c);
// The text without every `c` at its end.
std::string TrimTrailing(std::string_view text, char c);
// The text with every occurrence of `c` removed.
std::string RemoveChar(std::string_view text, char c);
// Cut to `width`, or filled with blanks on the right to `width`.
std::string PadRight(std::string_view text, int width);
// Cut to its first `width` characters, or filled with blanks on the left.
std::string PadLeft(std::string_view text, int width);
// `n` copies of `c` (none when n is not positive).
std::string RepeatChar(char c, int n);

// "Yes" or "No".
std::string YesNoText(bool value);
// Decimal, no leading zeros or blanks.
std::string NumberText(int32_t value);
// Decimal with "0" put in front until the text is at least `width` long.
std::string ZeroPad(int32_t value, int width);
// Decimal with "," between groups of three digits counted from the right:
// 1234567 gives "1,234,567". A negative value keeps its "-" in front of the
// grouped digits.
std::string WithCommas(int32_t value);
// The value of a decimal text: an optional "+" or "-" and at least one digit,
// nothing else, within the 32-bit range. -1 for anything else (callers treat
// -1 as "not a number", so "-1" itself reads as not a number too).
int32_t TextNumber(std::string_view text);
// Four upper-case hexadecimal digits: 48879 gives "BEEF".
std::string HexWord(uint16_t value);
// The bytes up to the first NUL (all of them when there is none), cut to
// `maximum` characters and to 255.
std::string CharArrayText(std::string_view bytes, size_t maximum);
// The text without every "|" and the two characters after it, and every "^"
// and the character after it: "|15Hi ^3there|" gives "Hi there".
std::string StripColorCodes(std::string_view text);
// The text with each control byte (below 32, and 127) as "?": a name from
// outside as a log line or the screen may show it, without ending the line
// or colouring the sysop's screen.
std::string LoggableText(std::string_view text);

// part / whole x 100 rounded to the nearest whole number, halves away from
// zero, held to 0..255. A whole of 0 gives 0.
uint8_t Percent(int32_t part, int32_t whole);

}  // namespace ks
