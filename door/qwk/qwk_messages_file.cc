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

}  // namespace

int QwkMessagesFile::Create(const platform::DriveMap& drives, std::string_view name) {
  buffer_.Clear();
  written_ = 0;
  flushed_blocks_ = 0;
  reserved_ = 0;
  reserving_ = true;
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

void QwkMessagesFile::PutMessages(std::string_view blocks) {
  if (blocks.empty()) return;
  Flush();
  WriteOut(blocks);
  flushed_blocks_ += static_cast<uint32_t>(blocks.size() / kQwkBlockSize);
}

void QwkMessagesFile::FlushWhenFull() {
  if (buffer_.bytes().size() >= kFlushSize) Flush();
}

void QwkMessagesFile::Flush() {
  if (buffer_.in_message() || buffer_.bytes().empty() || !file_.is_open()) return;
  WriteOut(buffer_.bytes());
  flushed_blocks_ += buffer_.blocks();
  buffer_.Clear();
}

void QwkMessagesFile::WriteOut(std::string_view bytes) {
  if (reserving_ && written_ + bytes.size() > reserved_) {
    const uint64_t end =
        std::max(reserved_, written_) + std::max<uint64_t>(kReserveStep, bytes.size());
    reserving_ = file_.Reserve(reserved_, end - reserved_);
    reserved_ = end;
  }
  CheckDos(file_.WriteAt(written_, bytes.data(), bytes.size()));
  written_ += bytes.size();
}

int QwkMessagesFile::Close() {
  if (!file_.is_open()) return 0;
  int error = 0;
  // A message left unfinished (its writing failed) is not written.
  buffer_.DropOpenMessage();
  const std::string_view rest = buffer_.bytes();
  if (!rest.empty()) {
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
