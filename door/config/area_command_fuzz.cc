// Feeds arbitrary command lines of the area selection screen to its
// splitter and item parser, as the screen does after reading the line.
//
// Input: one byte for the highest area number (at least 2), then the line.
//
// The parser must take any line and keep its promises: items hold no blank
// and are never empty, an item's operation is "+", "-" or a toggle, a bad
// end is a piece of the item, and "*" ranges over every area.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/config/area_command.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = ks::fuzz::InputBytes(data, size);
  if (input.empty()) return 0;
  const int64_t highest = static_cast<uint8_t>(input[0]) + 2;
  for (const std::string& item : ks::SplitAreaItems(input.substr(1))) {
    Require(!item.empty() && item.find(' ') == std::string::npos);
    const ks::AreaItem parsed = ks::ParseAreaItem(item, highest);
    Require(parsed.operation == '+' || parsed.operation == '-' || parsed.operation == 'T');
    if (parsed.valid) {
      Require(parsed.bad_text.empty());
      Require(parsed.low >= INT32_MIN && parsed.high <= INT32_MAX);
    } else {
      Require(item.find(parsed.bad_text) != std::string::npos);
    }
    const std::string rest = parsed.operation == 'T' ? item : item.substr(1);
    if (!rest.empty() && rest[0] == '*' && rest.find('-', 1) == std::string::npos)
      Require(parsed.valid && parsed.low == 1 && parsed.high == highest);
  }
  return 0;
}
