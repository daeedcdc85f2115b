// The "|NN" colour codes of the door's texts.
#pragma once

#include <cstddef>
#include <string_view>

namespace ks {

// The number 0 to 29 of a "|" code at `text[i]` ("|" followed by a digit 0
// to 2 and a digit 0 to 9, all within `text`), or -1 when there is none.
inline int PipeColorCode(std::string_view text, size_t i) {
  if (i >= text.size() || text[i] != '|' || text.size() - i < 3) return -1;
  char tens = text[i + 1], ones = text[i + 2];
  if (tens < '0' || tens > '2' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

}  // namespace ks
