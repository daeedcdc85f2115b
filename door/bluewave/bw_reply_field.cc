/*
 * Ends a reply field at its first zero byte, then filters and shortens the rest.
 */
#include "door/bluewave/bw_reply_field.h"

namespace ks {

namespace {

std::string_view UpToZero(std::string_view bytes) {
  const size_t end = bytes.find('\0');
  return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

}  // namespace

std::string ReplyFieldPrintable(std::string_view bytes, size_t maximum) {
  std::string text;
  for (char c : UpToZero(bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
    // Tested after the skip above, so dropped control bytes do not count towards the maximum.
    if (text.size() == maximum) break;
    text += c;
  }
  return text;
}

}  // namespace ks
