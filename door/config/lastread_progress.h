// The progress figure of the lastread updates, on one line:
// "|09", FEh, " |11Updating lastread pointers |03(0%)  ", then the percentage
// of the steps done, shown at every multiple of 5 that differs from the one
// shown last, in a 6-character field that is erased and rewritten.
#pragma once

#include <cstdint>

#include "door/terminal/terminal.h"

namespace ks {

class LastreadProgress {
 public:
  explicit LastreadProgress(Terminal& terminal) : terminal_(terminal) {}

  void Show();
  // Step k of n.
  void Step(int32_t k, int32_t n);
  // Erases the figure and ends the line.
  void Finish();

 private:
  Terminal& terminal_;
  int shown_ = 0;
};

}  // namespace ks
