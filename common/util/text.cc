/*
 * Formats names, numbers and raw bytes as text, and parses numbers back. The functions keep no
 * state between calls, and letter case is decided on ASCII letters alone, so other bytes pass
 * through unchanged. Caller-given widths go through TextWidth, which bounds the padding that
 * PadLeft, PadRight, RepeatChar and ZeroPad can produce.
 */
#include "common/util/text.h"

#include <algorithm>
#include <limits>

namespace ks {

namespace {

// A width held to what a text can hold; a negative width is 0.
size_t TextWidth(int width) {
  if (width <= 0) return 0;
  // The cast comes after the sign check because a negative int would turn into a huge size_t.
  return std::min(static_cast<size_t>(width), kMaxTextLength);
}

// A name without a blank is returned whole here and in NameAfterLastBlank, so a one-word name is
// both first and last name. "MARY ANN SMITH" splits into "MARY ANN" and "SMITH".
std::string_view NameBeforeLastBlank(std::string_view name) {
  size_t blank = name.rfind(' ');
  return blank == std::string_view::npos ? name : name.substr(0, blank);
}

std::string_view NameAfterLastBlank(std::string_view name) {
  size_t blank = name.rfind(' ');
  return blank == std::string_view::npos ? name : name.substr(blank + 1);
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ProperCase(std::string_view text) {
  std::string result(text.size(), '\0');
  ProperCaseInto(text, result.data());
  return result;
}

// `out` needs room for text.size() characters; no terminating zero is written. A letter is raised
// at the start or after a blank only, so "o'neil" becomes "O'neil".
void ProperCaseInto(std::string_view text, char* out) {
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = i == 0 || text[i - 1] == ' ' ? UpperChar(text[i]) : LowerChar(text[i]);
}

std::string FirstName(std::string_view name) { return ProperCase(NameBeforeLastBlank(name)); }

std::string LastName(std::string_view name) { return ProperCase(NameAfterLastBlank(name)); }

std::string TrimLeading(std::string_view text, char c) {
  size_t start = text.find_first_not_of(c);
  // A text made up entirely of `c`, or an empty one, has no other character to find and gives an
  // empty string.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string TrimTrailing(std::string_view text, char c) {
  size_t last = text.find_last_not_of(c);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string RemoveChar(std::string_view text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text)
    if (ch != c) result += ch;
  return result;
}

std::string PadRight(std::string_view text, int width) {
  size_t w = TextWidth(width);
  std::string result(text.substr(0, w));
  result.resize(w, ' ');
  return result;
}

// A text longer than the width keeps its first characters, as in PadRight, and gets no blanks.
std::string PadLeft(std::string_view text, int width) {
  size_t w = TextWidth(width);
  std::string result(text.substr(0, w));
  result.insert(0, w - result.size(), ' ');
  return result;
}

std::string RepeatChar(char c, int n) { return std::string(TextWidth(n), c); }

std::string YesNoText(bool value) { return value ? "Yes" : "No"; }

std::string NumberText(int32_t value) { return std::to_string(value); }

std::string ZeroPad(int32_t value, int width) {
  std::string text = NumberText(value);
  size_t w = TextWidth(width);
  // Unlike the Pad functions, this never cuts: a number longer than the width keeps all its
  // digits.
  if (text.size() < w) text.insert(0, w - text.size(), '0');
  return text;
}

std::string WithCommas(int32_t value) {
  // The magnitude as digits (through 64 bits, so the lowest value has one).
  int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  std::string result = value < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits left are a multiple of three: for 1234567, before indexes 1
    // and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

// Accepts one optional sign followed by digits only; blanks, an empty text, a lone sign or a value
// out of range give -1.
int32_t TextNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return -1;
  // Gathered in 64 bits and checked at every digit, so no text overflows.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
    // The negative limit is one larger, so "-2147483648" is accepted while "2147483648" is not.
    if (value > limit) return -1;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string HexWord(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string result(4, '0');
  // Filled from the right, lowest four bits first, so leading zeros stay: 0x1A gives "001A".
  for (int i = 3; i >= 0; --i) {
    result[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return result;
}

std::string CharArrayText(std::string_view bytes, size_t maximum) {
  // Without a zero byte, find returns npos and substr keeps the whole array.
  std::string_view text = bytes.substr(0, bytes.find('\0'));
  return std::string(text.substr(0, std::min(maximum, kMaxTextLength)));
}

std::string LoggableText(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Where char is signed, bytes from 128 up would compare below 32 and be replaced; as unsigned
    // they are kept.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return result;
}

std::string StripColorCodes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|') {
      // Together with the loop's own step this skips '|' and two characters, so "a|12b" gives
      // "ab". A code cut short by the end of the text just ends the loop.
      i += 2;
    } else if (text[i] == '^') {
      i += 1;
    } else {
      result += text[i];
    }
  }
  return result;
}

uint8_t Percent(int32_t part, int32_t whole) {
  if (whole == 0) return 0;
  // Exact integer rounding: |part| * 100 / |whole| to the nearest, halves up.
  int64_t numerator = static_cast<int64_t>(part) * 100;
  int64_t denominator = whole;
  bool negative = (numerator < 0) != (denominator < 0);
  if (numerator < 0) numerator = -numerator;
  if (denominator < 0) denominator = -denominator;
  // Adding half the divisor, with both sides doubled to stay whole, rounds to nearest: 2 of 3
  // gives 403 / 6 = 67, and 1 of 200 gives 400 / 400 = 1.
  int64_t rounded = (2 * numerator + denominator) / (2 * denominator);
  if (negative || rounded == 0) return 0;
  // Capped because a part larger than the whole can pass 255, which the cast would wrap.
  return static_cast<uint8_t>(std::min<int64_t>(rounded, 255));
}

}  // namespace ks
