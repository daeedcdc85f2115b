// Writing MESSAGES.DAT (qwk_block.h) with large buffered writes.
//
// Messages are put together in memory (QwkMessageBuffer) and the file is
// written in pieces of about a megabyte, always between two messages, with
// disk space set aside ahead of them (File::Reserve): a message's header
// block gets its block count while the message is still in the buffer, so
// each block is written once. Messages made elsewhere come in whole with
// PutMessages. Block numbers count every block put in so far, written or
// still buffered. Every write failure is unrecoverable (DosFailure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_message_buffer.h"

namespace ks {

class QwkMessagesFile {
 public:
  // Creates (or empties) the file; 0 or the DOS error.
  int Create(const platform::DriveMap& drives, std::string_view name);
  bool is_open() const { return file_.is_open(); }

  // The number of the next block: the blocks put in so far.
  uint32_t NextBlock() const { return flushed_blocks_ + buffer_.blocks(); }

  // Puts in one whole block (cut or zero-filled to 128 bytes).
  void PutBlock(std::string_view block);

  // A message, as in QwkMessageBuffer, with block numbers of the file.
  uint32_t BeginMessage() { return flushed_blocks_ + buffer_.BeginMessage(); }
  void AddLine(std::string_view line) { buffer_.AddLine(line); }
  void AddStoredText(std::string_view stored) { buffer_.AddStoredText(stored); }
  uint32_t EndMessage(QwkHeaderRec* header);

  // Puts in whole messages made in a QwkMessageBuffer (its bytes, or the
  // blocks of its first messages), written at once. Not inside a message.
  void PutMessages(std::string_view blocks);

  // Writes what is buffered (DosFailure on failure).
  void Flush();
  // Flushes and closes; 0 or the first DOS error, for callers that ignore
  // failures. Nothing happens when the file is not open.
  int Close();

 private:
  void FlushWhenFull();
  // Writes `bytes` at the end of the file, with space set aside ahead.
  void WriteOut(std::string_view bytes);

  platform::File file_;
  QwkMessageBuffer buffer_;      // the blocks from written_ on
  uint64_t written_ = 0;         // bytes in the file
  uint32_t flushed_blocks_ = 0;  // blocks in the file
  uint64_t reserved_ = 0;        // end of the disk space set aside (File::Reserve)
  bool reserving_ = true;        // until the file system declines
};

}  // namespace ks
