#include "door/qwk/qwk_messages_file.h"

#include <algorithm>
#include <cstring>

#include "common/util/failure.h"

namespace ks {
namespace {

// Written once the buffer holds this much, between two messages.
constexpr size_t kFlushSize = 1 << 20;
// The buffer's first size: a full buffer and the largest message a stored
// text makes (its header, 65535 bytes of text, the padding of its last
// block), so that it never grows for the messages of a base.
constexpr size_t kFirstCapacity = kFlushSize + (64 << 10) + 2 * kQwkBlockSize;

}  // namespace

int QwkMessagesFile::Create(const platform::DriveMap& drives, std::string_view name) {
  size_ = 0;
  written_ = 0;
  blocks_ = 0;
  in_message_ = false;
  if (capacity_ < kFirstCapacity) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kFirstCapacity);
    capacity_ = kFirstCapacity;
  }
  return file_.Open(drives, name, platform::OpenMode::kCreate);
}

void QwkMessagesFile::Grow(size_t bytes) {
  const size_t capacity = std::max({capacity_ * 2, size_ + bytes, kFirstCapacity});
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void QwkMessagesFile::PutBlock(std::string_view block) {
  char* at = Extend(kQwkBlockSize);
  const size_t length = std::min(block.size(), kQwkBlockSize);
  std::memcpy(at, block.data(), length);
  std::memset(at + length, 0, kQwkBlockSize - length);
  ++blocks_;
  FlushWhenFull();
}

uint32_t QwkMessagesFile::BeginMessage() {
  message_start_ = size_;
  in_message_ = true;
  Extend(kQwkBlockSize);  // the header, put in by EndMessage
  return blocks_;
}

void QwkMessagesFile::AddLine(std::string_view line) {
  char* at = Extend(line.size() + 1);
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = kQwkLineEnd;
}

void QwkMessagesFile::AddStoredText(std::string_view stored) {
  if (stored.empty()) return;
  // The characters all move one place forward over the first length byte;
  // then the place of each line's next length byte (or of the byte after
  // the text) gets the line end.
  const size_t start = size_;
  char* out = Extend(stored.size());
  std::memcpy(out, stored.data() + 1, stored.size() - 1);
  size_t at = 0;
  while (at < stored.size()) {
    const size_t length = static_cast<uint8_t>(stored[at]);
    if (length > stored.size() - at - 1) break;
    out[at + length] = kQwkLineEnd;
    at += 1 + length;
  }
  size_ = start + at;  // whole lines only
}

uint32_t QwkMessagesFile::EndMessage(QwkHeaderRec* header) {
  const size_t text_bytes = size_ - message_start_ - kQwkBlockSize;
  const uint32_t text_blocks = QwkTextBlocks(text_bytes);
  const size_t padding = size_t{text_blocks} * kQwkBlockSize - text_bytes;
  std::memset(Extend(padding), 0, padding);
  const uint32_t blocks = 1 + text_blocks;
  SetQwkBlockCount(header, blocks);
  std::memcpy(buffer_.get() + message_start_, header->data(), kQwkBlockSize);
  blocks_ += blocks;
  in_message_ = false;
  FlushWhenFull();
  return blocks;
}

void QwkMessagesFile::FlushWhenFull() {
  if (size_ >= kFlushSize) Flush();
}

void QwkMessagesFile::Flush() {
  if (in_message_ || size_ == 0 || !file_.is_open()) return;
  CheckDos(file_.WriteAt(written_, buffer_.get(), size_));
  written_ += size_;
  size_ = 0;
}

int QwkMessagesFile::Close() {
  if (!file_.is_open()) return 0;
  int error = 0;
  // A message left unfinished (its writing failed) is not written.
  if (in_message_) size_ = message_start_;
  in_message_ = false;
  if (size_ != 0) {
    error = file_.WriteAt(written_, buffer_.get(), size_);
    if (error == 0) written_ += size_;
    size_ = 0;
  }
  const int close_error = file_.Close();
  return error != 0 ? error : close_error;
}

}  // namespace ks
