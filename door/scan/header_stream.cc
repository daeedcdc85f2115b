/*
 * Hands out fixed-size header records from one reused block. The block counts as used up when
 * position_ equals end_, and the next read is placed by index_, so a refill carries on where the
 * last record ended.
 */
#include "door/scan/header_stream.h"

#include <algorithm>
#include <limits>

namespace ks {

int HeaderStream::Open(const platform::DriveMap& drives, std::string_view name) {
  // Resets the counters first, so that after a failed Open count_ is 0 and Next returns false.
  Close();
  int error = file_.Open(drives, name, platform::OpenMode::kRead);
  if (error != 0) return error;
  uint64_t size = 0;
  error = file_.Size(&size);
  if (error != 0) {
    file_.Close();
    return error;
  }
  count_ = static_cast<uint32_t>(
      std::min<uint64_t>(size / MsgHeaderRec::kSize, std::numeric_limits<uint32_t>::max()));
  return 0;
}

void HeaderStream::Close() {
  if (file_.is_open()) file_.Close();
  position_ = end_ = 0;
  count_ = index_ = 0;
  error_ = 0;
}

bool HeaderStream::Next(std::string_view* header) {
  if (index_ >= count_) return false;
  if (position_ == end_) {
    if (error_ != 0) return false;
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    const size_t wanted = size_t{std::min(kBlockRecords, count_ - index_)} * MsgHeaderRec::kSize;
    size_t got = 0;
    error_ = file_.ReadAt(uint64_t{index_} * MsgHeaderRec::kSize, block_.get(), wanted, &got);
    // Only whole records count; a file cut short since it was opened ends
    // the stream after the last whole one.
    end_ = got - got % MsgHeaderRec::kSize;
    position_ = 0;
    // The whole records of a short read are still handed out; the error stops the stream at the
    // next refill.
    if (error_ == 0 && end_ < wanted) error_ = 100;
    if (end_ == 0) return false;
  }
  *header = std::string_view(block_.get() + position_, MsgHeaderRec::kSize);
  position_ += MsgHeaderRec::kSize;
  ++index_;
  return true;
}

}  // namespace ks
