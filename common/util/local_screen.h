// The local screen of the BBS machine: an 80 x 25 cell buffer.
//
// Everything the door shows locally goes into the buffer: characters of code
// page 437 with their text attribute, a cursor, a text window (rows the
// output scrolls in) and the status line on row 25 outside the window. The
// buffer is shown on the sysop's console through a ScreenView; saving and
// restoring the screen is a copy of the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/platform/screen_view.h"

namespace ks {

using platform::kScreenColumns;
using platform::kScreenRows;
using platform::ScreenCell;
using platform::ScreenView;

class LocalScreen {
 public:
  using Cells = platform::ScreenCells;

  explicit LocalScreen(ScreenView* view = nullptr) : view_(view) {}
  void SetView(ScreenView* view) { view_ = view; }

  // Writes characters at the cursor with the current attribute. CR, LF,
  // backspace, form feed (clear) and bell (dropped here; the terminal layer
  // sounds it) are obeyed; other bytes are drawn as their glyphs.
  void Write(std::string_view text);
  void Clear();  // clears the window and homes the cursor
  void ClearToEndOfLine();
  // Column and row from 1, within the screen.
  void GotoXY(int column, int row);
  int column() const { return column_; }  // 1..80
  int row() const { return row_; }        // 1..25

  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t attribute() const { return attribute_; }
  void SetForeground(int color);  // 0..15
  void SetBackground(int color);  // 0..7

  // The rows (1..25) that output scrolls in.
  void SetWindow(int top, int bottom);
  int window_top() const { return window_top_; }
  int window_bottom() const { return window_bottom_; }

  // Writes a whole row (1..25) without moving the cursor: the status line.
  void WriteRow(int row, std::string_view text, uint8_t attribute);

  const ScreenCell& At(int column, int row) const;
  const Cells& cells() const { return cells_; }
  struct Saved {
    Cells cells;
    int column, row, window_top, window_bottom;
    uint8_t attribute;
  };
  Saved Save() const;
  void Restore(const Saved& saved);

 private:
  void Scroll();
  void ClearWindow();
  void LineFeed();
  void Present();

  ScreenView* view_;
  Cells cells_{};
  int column_ = 1;
  int row_ = 1;
  int window_top_ = 1;
  int window_bottom_ = kScreenRows;
  uint8_t attribute_ = 7;
};

}  // namespace ks
