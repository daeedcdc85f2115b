// Reading the texts of a base's messages from its .DAT file for a packet
// writer, without one read per message when the texts lie in file order.
//
// A text is the TextLength bytes at the 1-based position TextStart, checked
// as everywhere (msg_read.h): an empty text, one starting before the file
// or ending beyond it is no text, not an error. The file's size is taken
// when it is opened and again whenever a text seems to reach beyond it,
// since other nodes append. Reading forward through the file goes through a
// window of about a megabyte; a text elsewhere is read on its own, so
// texts in any order never cost more than one read each. The window's
// buffer is kept across Close and Open, for the next base.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/host/msg_header_stream.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

class TextWindow {
 public:
  // Opens the file for reading; 0 or the DOS error.
  int Open(const platform::DriveMap& drives, std::string_view name);
  // Takes over `file`, opened for reading already.
  void Open(platform::File file);
  void Close();
  // Reading forward goes no further than file offset `end` (where the last
  // text wanted ends), until Open or Close.
  void SetReach(uint64_t end) { reach_ = end; }

  // The stored text of `header` into `*text` (empty when there is none);
  // valid until the next Read. 0, or the DOS error of a failed read.
  int Read(const MsgHeaderRec& header, std::string_view* text);
  // The same for a header's TextStart and TextLength.
  int Read(int32_t text_start, uint16_t text_length, std::string_view* text);

 private:
  platform::File file_;
  uint64_t size_ = 0;
  std::unique_ptr<char[]> window_;
  size_t capacity_ = 0;  // of window_
  size_t window_size_ = 0;
  uint64_t window_start_ = 0;
  uint64_t reach_ = UINT64_MAX;
};

// Where the texts of a stretch's bundled headers end in their .DAT file,
// for SetReach: `selection` holds the stretch's selection bytes (scan_table.h),
// one per header. False when no header of the stretch is bundled.
bool BundledTextReach(const HeaderStretch& headers, std::string_view selection, uint64_t* reach);

}  // namespace ks
