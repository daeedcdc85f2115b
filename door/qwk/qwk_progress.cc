/*
 * Draws the bar over its own empty cells: Show ends with a carriage return, so the full cells that
 * Advance and Fill write replace the empty ones from the left.
 */
#include "door/qwk/qwk_progress.h"

#include <string>

#include "common/util/date_time.h"

namespace ks {
namespace {

constexpr char kEmptyCell = '\xFE';
constexpr char kFullCell = '\xDB';
constexpr int kCellColor = 9;

}  // namespace

void BundleProgressBar::Show() {
  terminal_.WritePiped("\r\n|10|16Bundling mail: \r\n\r\n|11");
  terminal_.WriteText(std::string(kCells, kEmptyCell) + "\r");
}

void BundleProgressBar::Advance(uint32_t written) {
  // With a total of 84 the scale is 2, so the first cell needs 2 messages and the second 4. A
  // total of 0 makes the scale 0, and each call draws a cell until 42.
  if (cells_ >= kCells || written < (cells_ + 1) * scale_) return;
  terminal_.SetForeground(kCellColor);
  terminal_.WriteText(std::string(1, kFullCell));
  ++cells_;
}

void BundleProgressBar::Fill() {
  if (cells_ >= kCells) return;
  terminal_.SetForeground(kCellColor);
  terminal_.WriteText(std::string(static_cast<size_t>(kCells - cells_), kFullCell));
  cells_ = kCells;
}

bool BundlingAbortTyped(Session& session) {
  Terminal& terminal = *session.terminal;
  if (!terminal.KeyWaiting()) return false;
  if (terminal.GetKey() != ' ') return false;
  terminal.WritePiped("\r\n\r\n|12Aborted.\r\n");
  session.Log('#', " Bundling aborted!");
  DelayMs(session.clock, 1500);
  return true;
}

}  // namespace ks
