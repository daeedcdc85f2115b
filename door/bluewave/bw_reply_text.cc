/*
 * Cuts a reply's text at its line ends, with AddLine breaking up lines too long to store.
 */
#include "door/bluewave/bw_reply_text.h"

#include <algorithm>

#include "common/host/msg_stored_line.h"

namespace ks {

namespace {

// The body runs at least once, so an empty line is stored too; 300 characters give lines of 255
// and 45.
void AddLine(std::vector<std::string>* lines, std::string_view line) {
  do {
    lines->emplace_back(line.substr(0, kStoredLineMax));
    line.remove_prefix(std::min(line.size(), kStoredLineMax));
  } while (!line.empty());
}

}  // namespace

std::vector<std::string> SplitReplyText(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      AddLine(&lines, bytes);
      break;
    }
    AddLine(&lines, bytes.substr(0, end));
    // CR LF is taken as one line end, LF CR as two.
    const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    bytes.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

}  // namespace ks
