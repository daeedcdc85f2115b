/*
 * Writes lines as length-prefixed pieces and splits them again; the size calculation and the
 * writer have to cut long lines alike.
 */
#include "common/host/msg_stored_line.h"

namespace ks {

size_t StoredSize(std::string_view line) {
  if (line.empty()) return 1;
  // Rounds up: 256 characters give (256 + 254) / 255 = 2 pieces, so 258 bytes.
  size_t pieces = (line.size() + kStoredLineMax - 1) / kStoredLineMax;
  return line.size() + pieces;
}

void AppendStoredLine(std::string* text, std::string_view line) {
  // The body runs once even for an empty line, which is stored as a single zero length byte.
  do {
    std::string_view piece = line.substr(0, kStoredLineMax);
    text->push_back(static_cast<char>(piece.size()));
    text->append(piece);
    line.remove_prefix(piece.size());
  } while (!line.empty());
}

ParsedText ParseStoredLines(std::string_view text) {
  ParsedText parsed;
  const size_t whole = WalkStoredLines(text, [&](size_t offset, size_t length) {
    parsed.lines.emplace_back(text.substr(offset, length));
  });
  parsed.complete = whole == text.size();
  return parsed;
}

}  // namespace ks
