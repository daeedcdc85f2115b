// Feeds arbitrary bytes to the reply-text reader as the text file of a
// Blue Wave reply.
//
// The reader must stop on every input and keep its promises: lines of at
// most 255 characters without a CR or LF, and every other byte of the
// input, up to the end-of-file marks at its very end, in them in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/bluewave/bw_reply_text.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = ks::fuzz::InputBytes(data, size);
  const std::vector<std::string> lines = ks::SplitReplyText(text);
  std::string joined;
  for (const std::string& line : lines) {
    Require(line.size() <= 255);
    Require(line.find_first_of("\r\n") == std::string::npos);
    joined += line;
  }
  while (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  std::string expected;
  for (char c : text) {
    if (c != '\r' && c != '\n') expected += c;
  }
  Require(joined == expected);
  return 0;
}
