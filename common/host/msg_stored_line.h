// The text of a message: a sequence of StoredLines, each a length byte L
// (0..255) followed by L characters, with no line-end characters. A text of
// lines takes the sum of (L + 1) bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// The most characters one StoredLine holds.
inline constexpr size_t kStoredLineMax = 255;

// The bytes `line` takes as StoredLines: a line longer than kStoredLineMax
// is stored as several lines of at most kStoredLineMax characters, so that
// no text is lost.
size_t StoredSize(std::string_view line);

// Appends `line` to `text` as StoredLines (split as StoredSize says).
void AppendStoredLine(std::string* text, std::string_view line);

// Walks the whole StoredLines at the start of `text`, calling
// `line(offset, length)` for each (`offset` of its first character), and
// returns the bytes they take. A length byte that runs past the end of
// `text` ends the walk before it. The one parser of stored lines: the packet
// writers convert texts in place through it, without making strings.
template <typename OnLine>
size_t WalkStoredLines(std::string_view text, OnLine&& line) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = static_cast<unsigned char>(text[at]);
    if (length > text.size() - at - 1) break;
    line(at + 1, length);
    at += 1 + length;
  }
  return at;
}

struct ParsedText {
  std::vector<std::string> lines;
  // False when the last length byte ran past the end of the text; that
  // line is not among `lines`.
  bool complete = true;
};

// Splits stored text into its lines. A length byte that runs past the end
// of `text` ends the text: the lines before it are kept.
ParsedText ParseStoredLines(std::string_view text);

}  // namespace ks
