// Reads a .HDR file front to back in large blocks, one header at a time
// (HeaderBytes, in place in the block), for the scan: the file is read in one sweep (as fast as
// copying it), and only one block is held, whatever the number of messages. The block stays
// allocated across Close and Open, so that one stream reads base after base without allocating.
//
// The number of headers is taken once, when the file is opened (whole records
// only; a partial record left at the end by a writer that was cut off is not
// a message). A read that fails, or finds the file shorter than it was,
// ends the stream: Next then returns false and error() tells why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

class HeaderStream {
 public:
  // Headers read at once.
  static constexpr uint32_t kBlockRecords = 1024;
  static constexpr size_t kBlockBytes = size_t{kBlockRecords} * MsgHeaderRec::kSize;

  // Opens the header file for reading; 0 or the DOS error.
  int Open(const platform::DriveMap& drives, std::string_view name);
  void Close();

  // The native path of the open file.
  const std::string& path() const { return file_.path(); }
  // The whole records in the file when it was opened (at most 2^32 - 1).
  uint32_t count() const { return count_; }
  // Whether the next Next has to read a block from the file: the moment to
  // look at the keyboard without slowing the sweep down.
  bool AtBlockStart() const { return position_ == end_; }
  // The bytes of the next header, valid until the next call; false at the
  // end or after a failed read.
  bool Next(std::string_view* header);
  // The index of the header Next gives next.
  uint32_t index() const { return index_; }
  // 0, or the DOS error that ended the stream early.
  int error() const { return error_; }

 private:
  platform::File file_;
  std::unique_ptr<char[]> block_;  // kBlockRecords headers, once allocated
  size_t position_ = 0;
  size_t end_ = 0;
  uint32_t count_ = 0;
  uint32_t index_ = 0;
  int error_ = 0;
};

}  // namespace ks
