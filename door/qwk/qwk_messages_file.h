// Writing MESSAGES.DAT (qwk_block.h) with large buffered writes.
//
// Messages are put together in memory (QwkMessageBuffer) and the file is
// written in pieces of about a megabyte, always between two messages, with
// disk space set aside ahead of them (File::Reserve): a message's header
// block gets its block count while the message is still in the buffer, so
// each block is written once. Messages made elsewhere come in whole with
// HandOver. A small piece is copied into the buffer, which costs less than
// handing it on; a larger one is written on a thread of the file's own while
// the caller goes on with the next, a few such pieces at most waiting to be
// written. That thread writes from one megabyte boundary of the file to the
// next, holding the end of the last piece back until more comes or
// everything is to be written: the page cache takes whole aligned megabytes
// more cheaply than writes that begin and end inside its pages. Block numbers count every
// block put in so far, written or not yet. Every write failure is
// unrecoverable (DosFailure): one on the writing thread is raised by the
// next call that puts something in, by Flush, or reported by Close.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/ordered_work.h"
#include "common/util/space_ahead.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_message_buffer.h"

namespace ks {

class QwkMessagesFile {
 public:
  // Creates the file under exactly the name given (File::OpenAsWritten),
  // which must not exist yet (nor a link of it); 0 or the DOS error (5 when
  // it exists).
  int Create(const platform::DriveMap& drives, std::string_view name);
  // With kOneThread, pieces handed over are written at once, on the
  // caller's thread, with the same bytes; for the writer's one-thread runs.
  void SetThreading(Threading threading) { threading_ = threading; }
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

  // Puts in the first `bytes` bytes (whole messages) of `messages`, made
  // elsewhere: copied when small; else the buffer is taken over to be
  // written on the file's thread, and `messages` gets back an empty one
  // (with the memory of a piece written before). Not inside a message.
  void HandOver(QwkMessageBuffer& messages, size_t bytes);

  // Writes what is buffered and waits for the pieces handed over
  // (DosFailure on failure).
  void Flush();
  // Flushes and closes; 0 or the first DOS error, for callers that ignore
  // failures. Nothing happens when the file is not open.
  int Close();

  QwkMessagesFile() = default;
  ~QwkMessagesFile();
  QwkMessagesFile(const QwkMessagesFile&) = delete;
  QwkMessagesFile& operator=(const QwkMessagesFile&) = delete;

 private:
  struct Piece {
    QwkMessageBuffer messages;
    size_t bytes = 0;
    uint64_t offset = 0;
  };

  void FlushWhenFull();
  // Writes `parts` one after the other at `offset`, with space set aside
  // ahead; 0 or the DOS error.
  int WriteOut(uint64_t offset, const std::vector<std::string_view>& parts);
  // Waits until every piece handed over is written; the first DOS error of
  // their writing, or 0.
  int Drain();
  // The file's writing thread.
  void WritePieces();
  // Where the writing thread's next write from `position` (the first byte
  // not written) ends; `position` when it is to wait. Under the lock, with a
  // piece waiting.
  uint64_t WriteEnd(uint64_t position) const;
  void StopThread();

  platform::File file_;
  QwkMessageBuffer buffer_;      // the blocks from written_ on
  uint64_t written_ = 0;         // bytes in the file
  uint32_t flushed_blocks_ = 0;  // blocks in the file
  SpaceAhead space_;             // the disk space set aside ahead of the writes
  Threading threading_ = Threading::kWorkers;

  // Pieces handed over, in order, and the buffers of pieces written.
  std::mutex mutex_;
  std::condition_variable piece_waiting_;
  std::condition_variable piece_written_;
  std::deque<Piece> pieces_;
  size_t front_written_ = 0;  // bytes of pieces_.front() written
  std::vector<QwkMessageBuffer> spare_;
  int write_error_ = 0;    // the first failed write of a piece
  bool draining_ = false;  // Drain waits: nothing is held back
  bool stopping_ = false;
  std::thread thread_;  // started with the first piece
};

}  // namespace ks
