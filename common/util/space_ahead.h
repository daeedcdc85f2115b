// The disk space a packet file sets aside ahead of its writes.
//
// Setting space aside (File::Reserve) spares a file system that allocates
// blocks as pages are written more than the copying costs. What is not
// used is given back when the file is cut to its size at the end, which
// costs as much as setting it aside, so a small packet should not set aside
// megabytes it never fills: a file is written as it comes up to the first
// step, and past it, space is set aside in steps each as large as all set
// aside before, up to a limit. Once the file system declines (it cannot, or
// the disk is full), nothing more is asked; the writes themselves then
// report what is wrong.
#pragma once

#include <cstdint>

#include "common/platform/file.h"

namespace ks {

class SpaceAhead {
 public:
  static constexpr uint64_t kFirstStep = 1 << 20;
  static constexpr uint64_t kLargestStep = 32 << 20;

  // For a new, empty file: nothing set aside yet.
  void Reset() {
    reserved_ = 0;
    reserving_ = true;
  }
  // Before `length` bytes are written at `offset` of `file`: sets the next
  // step aside when they go past the first step and what is set aside.
  void Before(platform::File& file, uint64_t offset, uint64_t length);
  // Cuts `file` to `size`, its end, when space lies set aside past it; 0 or
  // the DOS error of the cut.
  int GiveBack(platform::File& file, uint64_t size);

 private:
  uint64_t reserved_ = 0;  // the end of the space set aside
  bool reserving_ = true;  // until the file system declines
};

}  // namespace ks
