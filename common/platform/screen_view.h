// What the sysop's console is shown: the cells of the 80 x 25 local screen
// and its cursor. The buffer itself (common/util/local_screen.h) draws into a
// ScreenView; the console (console.h) is one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ks::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One character of code page 437 and its text attribute.
struct ScreenCell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool operator==(const ScreenCell&) const = default;
};

// Row by row, from the top left.
using ScreenCells = std::array<ScreenCell, kScreenColumns * kScreenRows>;

// Where the buffer is shown. A terminal console draws the cells; a transcript
// console (a file or a pipe) writes the characters as they were written.
class ScreenView {
 public:
  virtual ~ScreenView() = default;
  // The buffer changed; draw it with the cursor at `column`, `row` (from 1).
  virtual void Present(const ScreenCells& cells, int column, int row) = 0;
  // Characters written to the screen, in order (code page 437, including
  // CR, LF, backspace, form feed and bell).
  virtual void Transcript(std::string_view text) = 0;
};

}  // namespace ks::platform
