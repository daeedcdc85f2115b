/*
 * Before each write, extends the set-aside space when needed; GiveBack finally cuts off the
 * excess.
 */
#include "common/util/space_ahead.h"

#include <algorithm>

namespace ks {

void SpaceAhead::Before(platform::File& file, uint64_t offset, uint64_t length) {
  if (!reserving_ || offset + length <= std::max(reserved_, kFirstStep)) return;
  const uint64_t step = std::max(std::clamp(reserved_, kFirstStep, kLargestStep), length);
  // With nothing reserved, 1 MiB written at offset 1 MiB makes the end 2 MiB.
  const uint64_t end = std::max(reserved_, offset) + step;
  reserving_ = file.Reserve(reserved_, end - reserved_);
  reserved_ = end;
}

int SpaceAhead::GiveBack(platform::File& file, uint64_t size) {
  const int error = reserved_ > size ? file.Truncate(size) : 0;
  reserved_ = size;
  return error;
}

}  // namespace ks
