/*
 * Turns output text into changes of a cell buffer, a cursor and a scrolling window, and shows the
 * result through an optional view. Write obeys the control bytes; LineFeed, Scroll and ClearWindow
 * change state without showing it, so a whole text costs one Present. Setting colours or the
 * window shows nothing by itself.
 */
#include "common/util/local_screen.h"

#include <algorithm>

namespace ks {

namespace {
// Cells lie row by row: (1,1) is 0, (80,1) is 79, (1,2) is 80. Nothing is checked here, so callers
// keep both values in range.
constexpr size_t Index(int column, int row) {
  return static_cast<size_t>((row - 1) * kScreenColumns + (column - 1));
}
}  // namespace

void LocalScreen::Write(std::string_view text) {
  if (text.empty()) return;
  // The transcript gets the text as it came, control bytes included.
  if (view_) view_->Transcript(text);
  for (unsigned char c : text) {
    switch (c) {
      case '\r':
        column_ = 1;
        break;
      // Only the row changes; a new line from column 1 needs a CR as well.
      case '\n':
        LineFeed();
        break;
      case 8:
        // Moves without erasing, and stops at column 1.
        if (column_ > 1) --column_;
        break;
      case 12:
        ClearWindow();
        break;
      case 7:
        break;
      default:
        cells_[Index(column_, row_)] = {c, attribute_};
        // Wraps as soon as column 80 is drawn, so column_ is never left at 81, where Index would
        // point into the next row.
        if (++column_ > kScreenColumns) {
          column_ = 1;
          LineFeed();
        }
    }
  }
  Present();
}

void LocalScreen::LineFeed() {
  // Only the window's last row scrolls. A cursor below the window moves down to row 25 and stays
  // there.
  if (row_ == window_bottom_) {
    Scroll();
  } else if (row_ < kScreenRows) {
    ++row_;
  }
}

void LocalScreen::Scroll() {
  // Goes from the top down, so each row is copied before it is overwritten.
  for (int r = window_top_; r < window_bottom_; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) cells_[Index(c, r)] = cells_[Index(c, r + 1)];
  for (int c = 1; c <= kScreenColumns; ++c) cells_[Index(c, window_bottom_)] = {' ', attribute_};
}

void LocalScreen::Clear() {
  if (view_) view_->Transcript("\f");
  ClearWindow();
  Present();
}

void LocalScreen::ClearWindow() {
  for (int r = window_top_; r <= window_bottom_; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) cells_[Index(c, r)] = {' ', attribute_};
  column_ = 1;
  row_ = window_top_;
}

void LocalScreen::ClearToEndOfLine() {
  for (int c = column_; c <= kScreenColumns; ++c) cells_[Index(c, row_)] = {' ', attribute_};
  Present();
}

void LocalScreen::GotoXY(int column, int row) {
  // Limited to the screen and not to the window, so rows outside the window can be reached.
  column_ = std::clamp(column, 1, kScreenColumns);
  row_ = std::clamp(row, 1, kScreenRows);
  Present();
}

void LocalScreen::SetForeground(int color) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (color & 0x0F));
}

void LocalScreen::SetBackground(int color) {
  // Replaces bits 4 to 6 and keeps the foreground and bit 7: 0x0E with colour 1 gives 0x1E.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((color & 0x07) << 4));
}

void LocalScreen::SetWindow(int top, int bottom) {
  window_top_ = std::clamp(top, 1, kScreenRows);
  // Limited by the top already clamped, so the window has at least one row: (10, 5) becomes 10 to
  // 10.
  window_bottom_ = std::clamp(bottom, window_top_, kScreenRows);
  if (row_ < window_top_ || row_ > window_bottom_) {
    row_ = window_top_;
    column_ = 1;
  }
}

void LocalScreen::WriteRow(int row, std::string_view text, uint8_t attribute) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = 1; c <= kScreenColumns; ++c) {
    size_t i = static_cast<size_t>(c - 1);
    // Short text is padded with blanks and long text cut at column 80; control bytes are stored,
    // not obeyed.
    uint8_t ch = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    cells_[Index(c, row)] = {ch, attribute};
  }
  Present();
}

const ScreenCell& LocalScreen::At(int column, int row) const {
  return cells_[Index(std::clamp(column, 1, kScreenColumns), std::clamp(row, 1, kScreenRows))];
}

LocalScreen::Saved LocalScreen::Save() const {
  return {cells_, column_, row_, window_top_, window_bottom_, attribute_};
}

void LocalScreen::Restore(const Saved& saved) {
  cells_ = saved.cells;
  column_ = saved.column;
  row_ = saved.row;
  window_top_ = saved.window_top;
  window_bottom_ = saved.window_bottom;
  attribute_ = saved.attribute;
  Present();
}

void LocalScreen::Present() {
  if (view_) view_->Present(cells_, column_, row_);
}

}  // namespace ks
