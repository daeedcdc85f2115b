// The files of a Blue Wave packet in the node's work directory NodeWorkDir,
// named after PacketId of SETUP.KS: <PacketId>.INF (header and area list),
// .MIX (area index), .FTI (message index) and .DAT (texts). They are made
// new after the clearing of the work directory and stay open from before the
// scan until the download packs the packet. Beside them go copies of the
// sysop's reader files (ReaderFiles, under their own names) and of his
// new-files list (NewFilesList, as NEWFILES.BBS).
//
// The four files are written through buffers of about a megabyte; a
// writer's Flush puts everything out, and ClosePacketFiles drops what was
// not flushed (a packet that was not finished is never packed). Failing to
// create or write a packet file is unrecoverable (DosFailure); so is a read
// or write failure while the new-files list is copied. A reader file that
// is missing or cannot be copied is left out silently; its name is still
// listed in the header (bw_inf.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/file.h"
#include "common/util/record.h"
#include "door/session/session.h"

namespace ks {

// A packet file written from its start through a buffer.
class PacketFileWriter {
 public:
  // Bytes gathered before they are written.
  static constexpr size_t kBufferBytes = 1 << 20;

  // Creates the file, which must not exist (nor a link of its name); 0 or
  // the DOS error (5 when it exists).
  int Create(const platform::DriveMap& drives, std::string_view name);
  bool is_open() const { return file_.is_open(); }

  // The bytes put in so far, written or not.
  uint64_t size() const { return written_ + buffer_.size(); }
  void Append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferBytes) Flush();
  }
  void Append(const Record& record) { Append(record.view()); }
  // The buffer itself, for a writer that makes its bytes in place; call
  // Appended afterwards.
  std::string& buffer() { return buffer_; }
  void Appended() {
    if (buffer_.size() >= kBufferBytes) Flush();
  }
  // Writes out what the buffer holds.
  void Flush();
  // Closes the file, ignoring errors; what was not flushed is dropped.
  void Close();

 private:
  platform::File file_;
  std::string buffer_;
  uint64_t written_ = 0;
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
