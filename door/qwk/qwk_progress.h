// The progress bar of a packet writer: 42 cells on one line, drawn empty
// as characters FEh and filled with DBh in colour 9 as messages are written.
// The scale is TotalDownload / 42 messages per cell; each Advance draws at
// most one cell, the one whose share of messages has been written.
#pragma once

#include <cstdint>

#include "door/session/session.h"
#include "door/terminal/terminal.h"

namespace ks {

class BundleProgressBar {
 public:
  static constexpr int kCells = 42;

  BundleProgressBar(Terminal& terminal, uint32_t total_download)
      : terminal_(terminal), scale_(total_download / static_cast<double>(kCells)) {}

  // "\r\n|10|16Bundling mail: \r\n\r\n|11", 42 characters FEh and a carriage
  // return.
  void Show();
  // One more cell when fewer than 42 are drawn and `written` is at least
  // (cells + 1) x scale.
  void Advance(uint32_t written);
  // The remaining cells.
  void Fill();
  int cells() const { return cells_; }

 private:
  Terminal& terminal_;
  double scale_;
  int cells_ = 0;
};

// The abort key of a packet writer: reads a waiting key, if any; a blank
// shows "\r\n\r\n|12Aborted.\r\n", logs " Bundling aborted!" (kind "#"),
// waits 1.5 seconds and gives true. Other keys are thrown away.
bool BundlingAbortTyped(Session& session);

}  // namespace ks
