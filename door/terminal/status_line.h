// The local status line: one screen row, shown to the sysop only, with the
// node, the caller's name (colour 31), his real name (colour 23), the time
// he has left and the seconds since his last key.
//
//   " Node 1 | Joe Caller        | Joe Q Caller      | Left 00:59:59 | Idle 0"
#pragma once

#include <cstdint>
#include <string>

#include "common/util/local_screen.h"

namespace ks {

struct StatusLineInfo {
  uint8_t node_number = 0;
  std::string name;
  std::string real_name;
  int32_t seconds_left = 0;
  uint32_t idle_seconds = 0;
};

// The row's characters and, column by column, their attributes (80 each).
struct StatusLineCells {
  std::string text;
  std::string attributes;
  bool operator==(const StatusLineCells&) const = default;
};

inline constexpr uint8_t kStatusNameColor = 31;      // white on blue
inline constexpr uint8_t kStatusRealNameColor = 23;  // grey on blue
inline constexpr uint8_t kStatusTextColor = 27;      // light cyan on blue

StatusLineCells FormatStatusLine(const StatusLineInfo& info);

// Draws the cells on `row` (1..25) without moving the cursor and without
// adding to the screen's transcript.
void DrawStatusLine(LocalScreen& screen, int row, const StatusLineCells& cells);
// Blanks `row` in colour 7.
void BlankStatusLine(LocalScreen& screen, int row);

}  // namespace ks
