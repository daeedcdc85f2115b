#include "door/qwk/qwk_messages_file.h"

#include <algorithm>

#include "common/util/failure.h"

namespace ks {
namespace {

// Written once the buffer holds this much, between two messages.
constexpr size_t kFlushSize = 1 << 20;
// Pieces handed over and not yet written, at most: HandOver waits for room.
// So many are written out whole even when they end short of a boundary.
constexpr size_t kPiecesWaiting = 3;
// The writing thread's writes run from one multiple of this to the next.
constexpr uint64_t kWriteStep = 1 << 20;
// A piece handed over of less than this is copied into the buffer.
constexpr size_t kCopiedPiece = 64 * 1024;

}  // namespace

QwkMessagesFile::~QwkMessagesFile() { StopThread(); }

int QwkMessagesFile::Create(const platform::DriveMap& drives, std::string_view name) {
  Drain();  // nothing of an earlier file is still being written
  buffer_.Clear();
  written_ = 0;
  flushed_blocks_ = 0;
  space_.Reset();
  write_error_ = 0;
  return file_.OpenAsWritten(drives, name, platform::OpenMode::kCreateNew);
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
  if (bytes < kCopiedPiece) {
    buffer_.PutBlocks(messages.bytes().substr(0, bytes));
    messages.Clear();
    FlushWhenFull();
    return;
  }
  if (!buffer_.bytes().empty()) Flush();  // its blocks come first
  if (threading_ == Threading::kOneThread) {
    CheckDos(Drain());
    CheckDos(WriteOut(written_, {messages.bytes().substr(0, bytes)}));
    messages.Clear();
    written_ += bytes;
    flushed_blocks_ += static_cast<uint32_t>(bytes / kQwkBlockSize);
    return;
  }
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
  CheckDos(WriteOut(written_, {buffer_.bytes()}));
  written_ += buffer_.bytes().size();
  flushed_blocks_ += buffer_.blocks();
  buffer_.Clear();
}

int QwkMessagesFile::WriteOut(uint64_t offset, const std::vector<std::string_view>& parts) {
  uint64_t length = 0;
  for (std::string_view part : parts) length += part.size();
  space_.Before(file_, offset, length);
  return file_.WriteAt(offset, parts);
}

int QwkMessagesFile::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!pieces_.empty()) {
    draining_ = true;
    piece_waiting_.notify_one();
  }
  piece_written_.wait(lock, [this] { return pieces_.empty(); });
  draining_ = false;
  return write_error_;
}

uint64_t QwkMessagesFile::WriteEnd(uint64_t position) const {
  const uint64_t end = pieces_.back().offset + pieces_.back().bytes;
  const uint64_t boundary = (position / kWriteStep + 1) * kWriteStep;
  if (end >= boundary) return boundary;
  if (draining_ || stopping_ || pieces_.size() >= kPiecesWaiting) return end;
  return position;
}

void QwkMessagesFile::WritePieces() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::string_view> parts;
  for (;;) {
    uint64_t position = 0;
    uint64_t end = 0;
    piece_waiting_.wait(lock, [&] {
      if (pieces_.empty()) return stopping_;
      position = pieces_.front().offset + front_written_;
      end = WriteEnd(position);
      return end > position;
    });
    if (pieces_.empty()) return;  // stopping
    const uint64_t length = end - position;
    // The bytes from `position` on, from as many pieces as they span.
    // Pieces are only added at the back meanwhile, which moves none.
    parts.clear();
    uint64_t gathered = 0;
    size_t skip = front_written_;
    for (const Piece& piece : pieces_) {
      if (gathered == length) break;
      const size_t take =
          static_cast<size_t>(std::min<uint64_t>(piece.bytes - skip, length - gathered));
      parts.push_back(piece.messages.bytes().substr(skip, take));
      gathered += take;
      skip = 0;
    }
    const bool failed = write_error_ != 0;
    lock.unlock();
    // After a failure the rest is dropped: the packet is given up.
    const int error = failed ? 0 : WriteOut(position, parts);
    lock.lock();
    if (error != 0) write_error_ = error;
    uint64_t left = length;
    while (left > 0) {
      Piece& piece = pieces_.front();
      const uint64_t rest = piece.bytes - front_written_;
      if (left < rest) {
        front_written_ += static_cast<size_t>(left);
        break;
      }
      left -= rest;
      front_written_ = 0;
      spare_.push_back(std::move(piece.messages));
      pieces_.pop_front();
    }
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
  if (error == 0) error = space_.GiveBack(file_, written_);
  const int close_error = file_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace ks
