// The files of a Blue Wave packet in the node's work directory NodeWorkDir,
// named after PacketId of SETUP.KS: <PacketId>.INF (header and area list),
// .MIX (area index), .FTI (message index) and .DAT (texts). They are made
// new after the clearing of the work directory and stay open from before the
// scan until the download packs the packet. Beside them go copies of the
// sysop's reader files (ReaderFiles, under their own names) and of his
// new-files list (NewFilesList, as NEWFILES.BBS).
//
// The four files are written through buffers of about a megabyte; the
// writer's Finish puts everything out, and ClosePacketFiles drops what was
// not finished (a packet that was not finished is never packed). Failing to
// create or write a packet file is unrecoverable (DosFailure); so is a read
// or write failure while the new-files list is copied. A reader file that
// is missing or cannot be copied is left out silently; its name is still
// listed in the header (bw_inf.h).
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/file.h"
#include "common/util/ordered_work.h"
#include "common/util/record.h"
#include "common/util/space_ahead.h"
#include "door/session/session.h"

namespace ks {

// A packet file written from its start through a buffer, grown as it
// fills. Once the buffer holds a megabyte it goes to a thread of the file's
// own, which writes it while the writer fills the next (at most a few
// wait), with disk space set aside ahead of the writes; a file that never
// fills its buffer and is handed no large piece never starts the thread.
// Sizes count every byte put in, written or not.
class PacketFileWriter {
 public:
  // Bytes gathered before they are written.
  static constexpr size_t kBufferBytes = 1 << 20;

  PacketFileWriter() = default;
  ~PacketFileWriter();
  PacketFileWriter(const PacketFileWriter&) = delete;
  PacketFileWriter& operator=(const PacketFileWriter&) = delete;

  // Creates the file under exactly the name given (File::OpenAsWritten),
  // which must not exist (nor a link of it); 0 or the DOS error (5 when it
  // exists).
  int Create(const platform::DriveMap& drives, std::string_view name);
  bool is_open() const { return file_.is_open(); }
  // With kOneThread every write is made at once on the caller's thread,
  // with the same bytes.
  void SetThreading(Threading threading) { threading_ = threading; }

  // The bytes put in so far, written or not.
  uint64_t size() const { return handed_ + used_; }
  void Append(std::string_view bytes) {
    std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
    Appended();
  }
  void Append(const Record& record) { Append(record.view()); }
  // Room for `length` more bytes at the end, for a writer that makes its
  // bytes in place; they count as put in. Give back what was not used with
  // Unextend, then call Appended.
  char* Extend(size_t length) {
    if (used_ + length > buffer_.size()) Grow(used_ + length);
    char* at = buffer_.data() + used_;
    used_ += length;
    return at;
  }
  void Unextend(size_t length) { used_ -= std::min(length, used_); }
  void Appended() {
    if (used_ >= kBufferBytes) HandOver();
  }
  // Puts in the first `length` bytes of `*bytes`, made elsewhere: a small
  // piece is copied into the buffer; a larger one goes to the writing
  // thread without copying, and `*bytes` gets back an empty string (with
  // the memory of a piece written before).
  void HandOver(std::string* bytes, size_t length);
  // Writes out everything put in, waits for it and gives back the disk
  // space set aside beyond it (DosFailure on failure).
  void Finish();
  // Closes the file, ignoring errors; what was not finished is dropped.
  void Close();

 private:
  struct Piece {
    std::string bytes;  // the first `length` of them
    size_t length = 0;
    uint64_t offset = 0;
  };
  void Grow(size_t at_least);
  // The buffer to the writing thread (or written at once).
  void HandOver();
  // `length` bytes of `*bytes` to the writing thread, `*bytes` replaced.
  void Queue(std::string* bytes, size_t length);
  // Writes at `offset` with space set aside ahead; 0 or the DOS error.
  int WriteOut(uint64_t offset, std::string_view bytes);
  // Waits until every piece handed over is written; their first error or 0.
  int Drain();
  void WritePieces();
  void StopThread();

  platform::File file_;
  std::string buffer_;  // the first used_ bytes are put in
  size_t used_ = 0;
  uint64_t handed_ = 0;  // bytes handed over (or written)
  SpaceAhead space_;     // the disk space set aside ahead of the writes
  Threading threading_ = Threading::kWorkers;

  std::mutex mutex_;
  std::condition_variable piece_waiting_;
  std::condition_variable piece_written_;
  std::deque<Piece> pieces_;
  std::vector<std::string> spare_;
  int write_error_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

struct BlueWaveFiles {
  PacketFileWriter inf;
  PacketFileWriter mix;
  PacketFileWriter fti;
  PacketFileWriter dat;
};

// PacketId + `extension` (".INF", ".MIX", ".FTI", ".DAT").
std::string BlueWaveFileName(const SetupRec& setup, std::string_view extension);

// The file name part of ReaderFiles entry i (1..5): the characters after its
// last "\", "/" or ":"; empty for an empty entry.
std::string ReaderFileName(const SetupRec& setup, int i);

// Creates the four files and copies the reader files and the new-files
// list (see above).
void PreparePacketFiles(Session& session, BlueWaveFiles* files);

// Closes whichever of the four files are open, ignoring errors.
void ClosePacketFiles(BlueWaveFiles* files);

}  // namespace ks
