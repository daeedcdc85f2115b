#include "common/host/msg_stored_line.h"

namespace ks {

size_t StoredSize(std::string_view line) {
  if (line.empty()) return 1;
  size_t pieces = (line.size() + kStoredLineMax - 1) / kStoredLineMax;
  return line.size() + pieces;
}

void AppendStoredLine(std::string* text, std::string_view line) {
  do {
    std::string_view piece = line.substr(0, kStoredLineMax);
    text->push_back(static_cast<char>(piece.size()));
    text->append(piece);
    line.remove_prefix(piece.size());
  } while (!line.empty());
}

ParsedText ParseStoredLines(std::string_view text) {
  ParsedText parsed;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = static_cast<unsigned char>(text[at]);
    if (length > text.size() - at - 1) {
      parsed.complete = false;
      break;
    }
    parsed.lines.emplace_back(text.substr(at + 1, length));
    at += 1 + length;
  }
  return parsed;
}

}  // namespace ks
