#include "door/qwk/qwk_messages_file.h"

#include "common/util/failure.h"

namespace ks {
namespace {

// Written once the buffer holds this much, between two messages.
constexpr size_t kFlushSize = 1 << 20;

}  // namespace

int QwkMessagesFile::Create(const platform::DriveMap& drives, std::string_view name) {
  buffer_.clear();
  written_ = 0;
  blocks_ = 0;
  in_message_ = false;
  buffer_.reserve(kFlushSize + (64 << 10));
  return file_.Open(drives, name, platform::OpenMode::kCreate);
}

void QwkMessagesFile::PutBlock(std::string_view block) {
  std::string whole(block.substr(0, kQwkBlockSize));
  whole.resize(kQwkBlockSize, '\0');
  buffer_ += whole;
  ++blocks_;
  FlushWhenFull();
}

uint32_t QwkMessagesFile::BeginMessage() {
  message_start_ = buffer_.size();
  in_message_ = true;
  buffer_.append(kQwkBlockSize, '\0');
  return blocks_;
}

void QwkMessagesFile::AddLine(std::string_view line) {
  buffer_ += line;
  buffer_ += kQwkLineEnd;
}

void QwkMessagesFile::AddStoredText(std::string_view stored) {
  for (size_t at = 0; at < stored.size();) {
    const size_t length = static_cast<uint8_t>(stored[at]);
    if (length > stored.size() - at - 1) break;
    AddLine(stored.substr(at + 1, length));
    at += 1 + length;
  }
}

uint32_t QwkMessagesFile::EndMessage(QwkHeaderRec* header) {
  const size_t text_bytes = buffer_.size() - message_start_ - kQwkBlockSize;
  const uint32_t text_blocks = QwkTextBlocks(text_bytes);
  buffer_.resize(message_start_ + kQwkBlockSize + size_t{text_blocks} * kQwkBlockSize, '\0');
  const uint32_t blocks = 1 + text_blocks;
  SetQwkBlockCount(header, blocks);
  buffer_.replace(message_start_, kQwkBlockSize, header->view());
  blocks_ += blocks;
  in_message_ = false;
  FlushWhenFull();
  return blocks;
}

void QwkMessagesFile::FlushWhenFull() {
  if (buffer_.size() >= kFlushSize) Flush();
}

void QwkMessagesFile::Flush() {
  if (in_message_ || buffer_.empty() || !file_.is_open()) return;
  CheckDos(file_.WriteAt(written_, buffer_.data(), buffer_.size()));
  written_ += buffer_.size();
  buffer_.clear();
}

int QwkMessagesFile::Close() {
  if (!file_.is_open()) return 0;
  int error = 0;
  // A message left unfinished (its writing failed) is not written.
  if (in_message_) buffer_.resize(message_start_);
  in_message_ = false;
  if (!buffer_.empty()) {
    error = file_.WriteAt(written_, buffer_.data(), buffer_.size());
    if (error == 0) written_ += buffer_.size();
    buffer_.clear();
  }
  const int close_error = file_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace ks
