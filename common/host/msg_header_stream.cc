/*
 * Reads message headers in blocks rather than one by one. HeaderStream walks a file from its first
 * header, handing out views into one buffer that it refills as needed, while HeaderStretch loads a
 * chosen run of records. Both rely on ReadHeaders, which counts whole records only, so a partial
 * header at the end of a file is not handed out.
 */
#include "common/host/msg_header_stream.h"

#include <algorithm>
#include <limits>

namespace ks {

int ReadHeaders(platform::File& file, uint32_t first, uint32_t count, char* out, uint32_t* whole) {
  *whole = 0;
  size_t got = 0;
  // The position is computed in 64 bits because from record 13,174,747 on it no longer fits in 32.
  const int error = file.ReadAt(uint64_t{first} * MsgHeaderRec::kSize, out,
                                size_t{count} * MsgHeaderRec::kSize, &got);
  if (error != 0) return error;
  *whole = static_cast<uint32_t>(got / MsgHeaderRec::kSize);
  return 0;
}

int OpenHeaderFile(const platform::DriveMap& drives, std::string_view name, platform::File* file,
                   uint32_t* count) {
  *count = 0;
  if (int error = file->Open(drives, name, platform::OpenMode::kRead)) return error;
  *count = static_cast<uint32_t>(std::min<uint64_t>(file->size_when_opened() / MsgHeaderRec::kSize,
                                                    std::numeric_limits<uint32_t>::max()));
  return 0;
}

int HeaderStream::Open(const platform::DriveMap& drives, std::string_view name) {
  Close();
  return OpenHeaderFile(drives, name, &file_, &count_);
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
    // An error stored by a short read stops the stream only here, after the whole headers of that
    // block have been handed out.
    if (error_ != 0) return false;
    const uint32_t wanted = std::min(kBlockRecords, count_ - index_);
    // As large as the file needs, up to a block: a small file costs no
    // block's worth of fresh memory.
    if (wanted > capacity_) {
      // The buffer outlives Close and serves the next file too; it is replaced only when more
      // records are wanted than it holds. Refilling or replacing it ends the use of views handed
      // out earlier.
      capacity_ = index_ == 0 && count_ < kBlockRecords ? wanted : kBlockRecords;
      block_ = std::make_unique_for_overwrite<char[]>(size_t{capacity_} * MsgHeaderRec::kSize);
    }
    uint32_t whole = 0;
    error_ = ReadHeaders(file_, index_, wanted, block_.get(), &whole);
    // A file cut short since it was opened ends the stream after the last
    // whole header.
    end_ = size_t{whole} * MsgHeaderRec::kSize;
    position_ = 0;
    if (error_ == 0 && whole < wanted) error_ = 100;
    if (end_ == 0) return false;
  }
  *header = std::string_view(block_.get() + position_, MsgHeaderRec::kSize);
  position_ += MsgHeaderRec::kSize;
  ++index_;
  return true;
}

void HeaderStretch::Read(const std::string& native_path, uint32_t first, uint32_t count) {
  if (file_.OpenNative(native_path, platform::OpenMode::kRead) != 0) {
    count_ = 0;
    // A file that cannot be opened looks like one that ends before `first`: no headers, and ended
    // if any were asked for.
    ended_ = count > 0;
    return;
  }
  Read(file_, first, count);
  file_.Close();  // read only: nothing is lost
}

void HeaderStretch::Read(platform::File& file, uint32_t first, uint32_t count) {
  if (count > capacity_) {
    bytes_ = std::make_unique_for_overwrite<char[]>(size_t{count} * MsgHeaderRec::kSize);
    capacity_ = count;
  }
  count_ = 0;
  // The error is dropped, but the count is then 0, so a failed read also shows as an empty stretch
  // that has ended.
  ReadHeaders(file, first, count, bytes_.get(), &count_);
  ended_ = count_ < count;
}

}  // namespace ks
