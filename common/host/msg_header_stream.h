// Reading a .HDR file's headers in large pieces, to be looked at in place
// (HeaderBytes), by the scan and the packet writers. One routine reads every
// piece (ReadHeaders), so that the stream and the stretches below count and
// cut headers the same way, and as the record codec does: whole records only.
//
// HeaderStream reads a file front to back in large blocks, one header at a
// time: the file is read in one sweep (as fast as copying it), and only one
// block is held, whatever the number of messages (a smaller one for a file
// of fewer headers). The block stays allocated across Close and Open, so
// that one stream reads base after base without allocating.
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

#include "common/host/msg_header_bytes.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

// Reads headers `first` .. `first + count - 1` of `file` into `out` (room for
// `count` headers); `*whole` gets the number of whole headers read, fewer
// than `count` when the file ends sooner. 0 or the DOS error of the read (no
// headers then).
int ReadHeaders(platform::File& file, uint32_t first, uint32_t count, char* out, uint32_t* whole);

// Opens the header file `name` for reading into `*file` and counts its whole
// records when opened (at most 2^32 - 1) into `*count`; 0 or the DOS error.
int OpenHeaderFile(const platform::DriveMap& drives, std::string_view name, platform::File* file,
                   uint32_t* count);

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
  std::unique_ptr<char[]> block_;  // room for capacity_ headers, at most kBlockRecords
  uint32_t capacity_ = 0;
  size_t position_ = 0;
  size_t end_ = 0;
  uint32_t count_ = 0;
  uint32_t index_ = 0;
  int error_ = 0;
};

// A stretch of one base's headers read in one piece, for work done on
// worker threads (ordered_work.h): the file is opened by native path, read
// and closed again, so that a thread holds no file between stretches; or
// read from a file opened already (by whoever counted the headers), which
// the caller then closes. Headers that cannot be read (the file would not
// open, was cut short since the headers were counted, or a read failed) end
// the stretch after the last whole header read. The buffer is kept from
// stretch to stretch.
class HeaderStretch {
 public:
  void Read(const std::string& native_path, uint32_t first, uint32_t count);
  void Read(platform::File& file, uint32_t first, uint32_t count);

  // The whole headers read; ended() when fewer than asked.
  uint32_t count() const { return count_; }
  bool ended() const { return ended_; }
  // Header `i` of the stretch (i < count()), valid until the next Read.
  HeaderBytes operator[](uint32_t i) const {
    return HeaderBytes(
        std::string_view(bytes_.get() + size_t{i} * MsgHeaderRec::kSize, MsgHeaderRec::kSize));
  }

 private:
  platform::File file_;
  std::unique_ptr<char[]> bytes_;
  uint32_t capacity_ = 0;  // headers bytes_ holds
  uint32_t count_ = 0;
  bool ended_ = false;
};

}  // namespace ks
