#include "common/util/record_sweep.h"

#include <algorithm>
#include <string_view>

namespace ks {

int RecordSweep::Read(uint64_t n, Record* record) {
  const size_t size = file_.record_size();
  if (n < first_ || n - first_ >= block_.size() / size) {
    // No more than the file holds: a small file costs neither a read at its
    // end nor a block's worth of memory.
    uint64_t count = 0;
    if (int error = file_.Count(&count)) return error;
    if (n >= count) return 100;
    block_.resize(static_cast<size_t>(std::min<uint64_t>(block_records_, count - n)) * size);
    size_t got = 0;
    if (int error = file_.file().ReadAt(n * size, block_.data(), block_.size(), &got)) {
      block_.clear();
      return error;
    }
    block_.resize(got - got % size);
    first_ = n;
    if (block_.empty()) return 100;
  }
  record->Assign(std::string_view(block_).substr((n - first_) * size, size));
  return 0;
}

}  // namespace ks
