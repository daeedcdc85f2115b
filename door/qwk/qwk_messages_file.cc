#include "door/qwk/qwk_messages_file.h"

#include <algorithm>

#include "common/util/failure.h"

namespace ks {
namespace {

// Written once the buffer holds this much, between two messages.
constexpr size_t kFlushSize = 1 << 20;
// Disk space set aside ahead of the writes at a time: a file system that
// allocates blocks as pages are written spends more on that than on the
// copying.
constexpr uint64_t kReserveStep = 32 << 20;
// Pieces handed over and not yet written, at most: HandOver waits for room.
constexpr size_t kPiecesWaiting = 3;

}  // namespace

QwkMessagesFile::~QwkMessagesFile() { StopThread(); }

int QwkMessagesFile::Create(const platform::DriveMap& drives, std::string_view name) {
  Drain();  // nothing of an earlier file is still being written
  buffer_.Clear();
  written_ = 0;
  flushed_blocks_ = 0;
  reserved_ = 0;
  reserving_ = true;
  write_error_ = 0;
  return file_.Open(drives, name, platform::OpenMode::kCreate);
}

void QwkMessagesFile::PutBlock(std::string_view block) {
  buffer_.PutBlock(block);
  FlushWhenFull();
}

uint32_t QwkMessagesFile::EndMessage(QwkHeaderRec* header) {
  const uint32_t blocks = buffer_.EndMessage(header);
  FlushWhenFull();
  return blocks;
}

void QwkMessagesFile::HandOver(QwkMessageBuffer& messages, size_t bytes) {
  if (bytes == 0) return;
  if (!buffer_.bytes().empty()) Flush();  // its blocks come first
  {
    std::unique_lock<std::mutex> lock(mutex_);
    piece_written_.wait(lock, [this] { return pieces_.size() < kPiecesWaiting; });
    CheckDos(write_error_);
    QwkMessageBuffer spare;
    if (!spare_.empty()) {
      spare = std::move(spare_.back());
      spare_.pop_back();
    }
    pieces_.push_back({std::move(messages), bytes, written_});
    messages = std::move(spare);
    messages.Clear();
    if (!thread_.joinable()) thread_ = std::thread([this] { WritePieces(); });
  }
  piece_waiting_.notify_one();
  written_ += bytes;
  flushed_blocks_ += static_cast<uint32_t>(bytes / kQwkBlockSize);
}

void QwkMessagesFile::FlushWhenFull() {
  if (buffer_.bytes().size() >= kFlushSize) Flush();
}

void QwkMessagesFile::Flush() {
  CheckDos(Drain());
  if (buffer_.in_message() || buffer_.bytes().empty() || !file_.is_open()) return;
  CheckDos(WriteOut(written_, buffer_.bytes()));
  written_ += buffer_.bytes().size();
  flushed_blocks_ += buffer_.blocks();
  buffer_.Clear();
}

int QwkMessagesFile::WriteOut(uint64_t offset, std::string_view bytes) {
  if (reserving_ && offset + bytes.size() > reserved_) {
    const uint64_t end =
        std::max(reserved_, offset) + std::max<uint64_t>(kReserveStep, bytes.size());
    reserving_ = file_.Reserve(reserved_, end - reserved_);
    reserved_ = end;
  }
  return file_.WriteAt(offset, bytes.data(), bytes.size());
}

int QwkMessagesFile::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  piece_written_.wait(lock, [this] { return pieces_.empty(); });
  return write_error_;
}

void QwkMessagesFile::WritePieces() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    piece_waiting_.wait(lock, [this] { return stopping_ || !pieces_.empty(); });
    if (pieces_.empty()) return;  // stopping
    Piece& piece = pieces_.front();
    const bool failed = write_error_ != 0;
    lock.unlock();
    // After a failure the rest is dropped: the packet is given up.
    const int error =
        failed ? 0 : WriteOut(piece.offset, piece.messages.bytes().substr(0, piece.bytes));
    lock.lock();
    if (error != 0) write_error_ = error;
    spare_.push_back(std::move(piece.messages));
    pieces_.pop_front();
    piece_written_.notify_all();
  }
}

void QwkMessagesFile::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  piece_waiting_.notify_one();
  thread_.join();
  stopping_ = false;
}

int QwkMessagesFile::Close() {
  if (!file_.is_open()) return 0;
  int error = Drain();
  // A message left unfinished (its writing failed) is not written.
  buffer_.DropOpenMessage();
  const std::string_view rest = buffer_.bytes();
  if (error == 0 && !rest.empty()) {
    error = file_.WriteAt(written_, rest.data(), rest.size());
    if (error == 0) written_ += rest.size();
  }
  flushed_blocks_ += buffer_.blocks();
  buffer_.Clear();
  // Gives back the space set aside beyond the last message.
  if (error == 0 && reserved_ > written_) error = file_.Truncate(written_);
  const int close_error = file_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace ks
