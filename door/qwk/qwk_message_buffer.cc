#include "door/qwk/qwk_message_buffer.h"

#include <algorithm>
#include <cstring>

#include "common/host/msg_stored_line.h"

namespace ks {
namespace {

// The first size: room for the largest message a stored text makes (its
// header, 65535 bytes of text, the padding of its last block) and more.
constexpr size_t kFirstCapacity = (128 << 10) + 2 * kQwkBlockSize;

}  // namespace

void QwkMessageBuffer::Clear() {
  size_ = 0;
  blocks_ = 0;
  in_message_ = false;
}

void QwkMessageBuffer::Grow(size_t bytes) {
  const size_t capacity = std::max({capacity_ * 2, size_ + bytes, kFirstCapacity});
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void QwkMessageBuffer::PutBlock(std::string_view block) {
  char* at = Extend(kQwkBlockSize);
  const size_t length = std::min(block.size(), kQwkBlockSize);
  std::memcpy(at, block.data(), length);
  std::memset(at + length, 0, kQwkBlockSize - length);
  ++blocks_;
}

void QwkMessageBuffer::PutBlocks(std::string_view blocks) {
  std::memcpy(Extend(blocks.size()), blocks.data(), blocks.size());
  blocks_ += static_cast<uint32_t>(blocks.size() / kQwkBlockSize);
}

uint32_t QwkMessageBuffer::BeginMessage() {
  message_start_ = size_;
  in_message_ = true;
  Extend(kQwkBlockSize);  // the header, put in by EndMessage
  return blocks_;
}

void QwkMessageBuffer::AddLine(std::string_view line) {
  char* at = Extend(line.size() + 1);
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = kQwkLineEnd;
}

void QwkMessageBuffer::AddStoredText(std::string_view stored) {
  if (stored.empty()) return;
  // The characters all move one place forward over the first length byte;
  // then the place of each line's next length byte (or of the byte after
  // the text) gets the line end.
  const size_t start = size_;
  char* out = Extend(stored.size());
  std::memcpy(out, stored.data() + 1, stored.size() - 1);
  const size_t at = WalkStoredLines(
      stored, [out](size_t offset, size_t length) { out[offset - 1 + length] = kQwkLineEnd; });
  size_ = start + at;  // whole lines only
}

uint32_t QwkMessageBuffer::EndMessage(QwkHeaderRec* header) {
  const size_t text_bytes = size_ - message_start_ - kQwkBlockSize;
  const uint32_t text_blocks = QwkTextBlocks(text_bytes);
  const size_t padding = size_t{text_blocks} * kQwkBlockSize - text_bytes;
  std::memset(Extend(padding), 0, padding);
  const uint32_t blocks = 1 + text_blocks;
  SetQwkBlockCount(header, blocks);
  std::memcpy(buffer_.get() + message_start_, header->data(), kQwkBlockSize);
  blocks_ += blocks;
  in_message_ = false;
  return blocks;
}

void QwkMessageBuffer::DropOpenMessage() {
  if (!in_message_) return;
  size_ = message_start_;
  in_message_ = false;
}

}  // namespace ks
