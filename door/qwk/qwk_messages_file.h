// Writing MESSAGES.DAT (qwk_block.h) with large buffered writes.
//
// Messages are put together in memory and the file is written in pieces of
// about a megabyte, always between two messages: a message's header block
// gets its block count while the message is still in the buffer, so each
// block is written once. Block numbers count every block put in so far,
// written or still buffered. Every write failure is unrecoverable
// (DosFailure).
//
// A stored text goes into the buffer in one copy: each line's length byte
// moves to the line's end and becomes E3h, so the converted text is exactly
// as long as the whole stored lines it comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "door/qwk/qwk_block.h"

namespace ks {

class QwkMessagesFile {
 public:
  // Creates (or empties) the file; 0 or the DOS error.
  int Create(const platform::DriveMap& drives, std::string_view name);
  bool is_open() const { return file_.is_open(); }

  // The number of the next block: the blocks put in so far.
  uint32_t NextBlock() const { return blocks_; }

  // Puts in one whole block (cut or zero-filled to 128 bytes).
  void PutBlock(std::string_view block);

  // A message: BeginMessage keeps the place of its header block (block P,
  // returned); AddLine appends a line of its text and E3h; EndMessage sets
  // the block count N in `header`, puts it in at block P with the
  // zero-filled last text block, and returns N. The next message starts at
  // block P + N.
  uint32_t BeginMessage();
  void AddLine(std::string_view line);
  // AddLine for every line of a stored text (msg_stored_line.h); a length
  // byte that runs past the end of the text ends it.
  void AddStoredText(std::string_view stored);
  uint32_t EndMessage(QwkHeaderRec* header);

  // Writes what is buffered (DosFailure on failure).
  void Flush();
  // Flushes and closes; 0 or the first DOS error, for callers that ignore
  // failures. Nothing happens when the file is not open.
  int Close();

 private:
  void FlushWhenFull();
  // Room for `bytes` more bytes at the end of the buffer; where they go.
  char* Extend(size_t bytes) {
    if (bytes > capacity_ - size_) Grow(bytes);
    char* at = buffer_.get() + size_;
    size_ += bytes;
    return at;
  }
  // A larger buffer, with room for `bytes` more.
  void Grow(size_t bytes);

  platform::File file_;
  std::unique_ptr<char[]> buffer_;  // the blocks from written_ on
  size_t capacity_ = 0;             // of buffer_
  size_t size_ = 0;                 // bytes in buffer_
  uint64_t written_ = 0;            // bytes in the file
  uint32_t blocks_ = 0;             // blocks put in, buffered or written
  size_t message_start_ = 0;        // buffer position of the open message's header
  bool in_message_ = false;
};

}  // namespace ks
