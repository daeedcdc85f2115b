/*
 * Builds the status row as two parallel strings, characters and attributes, then copies them into
 * a saved image of the screen and restores it. Formatting touches no screen, so a caller can
 * compare two results before drawing.
 */
#include "door/terminal/status_line.h"

#include "door/terminal/info_codes.h"

namespace ks {

namespace {

constexpr size_t kNameWidth = 17;

void Append(StatusLineCells& cells, std::string_view text, uint8_t attribute) {
  cells.text.append(text);
  // One attribute byte goes in per character, so index i means the same column in both strings.
  cells.attributes.append(text.size(), static_cast<char>(attribute));
}

std::string Fit(std::string_view text, size_t width) {
  // Cuts first, then pads: "Joe" becomes 3 letters and 14 blanks, keeping the later columns in
  // place.
  std::string result(text.substr(0, width));
  result.resize(width, ' ');
  return result;
}

}  // namespace

StatusLineCells FormatStatusLine(const StatusLineInfo& info) {
  StatusLineCells cells;
  Append(cells, " Node " + std::to_string(info.node_number) + " | ", kStatusTextColor);
  Append(cells, Fit(info.name, kNameWidth), kStatusNameColor);
  Append(cells, " | ", kStatusTextColor);
  Append(cells, Fit(info.real_name, kNameWidth), kStatusRealNameColor);
  Append(
      cells,
      " | Left " + TimeLeftText(info.seconds_left) + " | Idle " + std::to_string(info.idle_seconds),
      kStatusTextColor);
  cells.text.resize(kScreenColumns, ' ');
  cells.attributes.resize(kScreenColumns, static_cast<char>(kStatusTextColor));
  return cells;
}

void DrawStatusLine(LocalScreen& screen, int row, const StatusLineCells& cells) {
  if (row < 1 || row > kScreenRows) return;
  // The screen's own row writer takes one attribute; the saved image takes
  // each cell's.
  LocalScreen::Saved image = screen.Save();
  for (int column = 1; column <= kScreenColumns; ++column) {
    size_t i = static_cast<size_t>(column - 1);
    // Cells lie row by row from 0: row 25, column 2 is 24 * 80 + 1 = 1921.
    ScreenCell& cell = image.cells[static_cast<size_t>((row - 1) * kScreenColumns) + i];
    cell.character = i < cells.text.size() ? static_cast<uint8_t>(cells.text[i]) : ' ';
    cell.attribute =
        i < cells.attributes.size() ? static_cast<uint8_t>(cells.attributes[i]) : kStatusTextColor;
  }
  screen.Restore(image);
}

void BlankStatusLine(LocalScreen& screen, int row) { screen.WriteRow(row, "", 7); }

}  // namespace ks
