// QWK messages put together in memory, block by block (qwk_block.h), as they
// are to stand in MESSAGES.DAT.
//
// A message's blocks do not depend on where they land in the file (its
// header holds only its own block count), so messages can be made in one
// buffer and written anywhere later, as long as the blocks keep their order.
// Block numbers here count from the buffer's start.
//
// A stored text goes into the buffer in one copy: each line's length byte
// moves to the line's end and becomes E3h, so the converted text is exactly
// as long as the whole stored lines it comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "door/qwk/qwk_block.h"

namespace ks {

class QwkMessageBuffer {
 public:
  QwkMessageBuffer() = default;
  // Moving takes the memory along and leaves an empty buffer.
  QwkMessageBuffer(QwkMessageBuffer&& other) noexcept { *this = std::move(other); }
  QwkMessageBuffer& operator=(QwkMessageBuffer&& other) noexcept {
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    blocks_ = std::exchange(other.blocks_, 0);
    message_start_ = std::exchange(other.message_start_, 0);
    in_message_ = std::exchange(other.in_message_, false);
    return *this;
  }

  // Empties the buffer; its memory is kept.
  void Clear();
  // The blocks put in, and their number.
  std::string_view bytes() const { return {buffer_.get(), size_}; }
  uint32_t blocks() const { return blocks_; }
  bool in_message() const { return in_message_; }

  // Puts in one whole block (cut or zero-filled to 128 bytes).
  void PutBlock(std::string_view block);
  // Puts in whole blocks as they stand (whole messages of another buffer):
  // `blocks` is a multiple of 128 bytes long. Not inside a message.
  void PutBlocks(std::string_view blocks);

  // A message: BeginMessage keeps the place of its header block (block P,
  // returned); AddLine appends a line of its text and E3h; EndMessage sets
  // the block count N in `header`, puts it in at block P with the
  // zero-filled last text block, and returns N. The next message starts at
  // block P + N.
  uint32_t BeginMessage();
  void AddLine(std::string_view line);
  // AddLine for every line of a stored text, as WalkStoredLines parses it
  // (msg_stored_line.h): a length byte that runs past the end of the text
  // ends it.
  void AddStoredText(std::string_view stored);
  uint32_t EndMessage(QwkHeaderRec* header);
  // Takes out the message begun and not ended.
  void DropOpenMessage();

 private:
  // Room for `bytes` more bytes at the end of the buffer; where they go.
  char* Extend(size_t bytes) {
    if (bytes > capacity_ - size_) Grow(bytes);
    char* at = buffer_.get() + size_;
    size_ += bytes;
    return at;
  }
  // A larger buffer, with room for `bytes` more.
  void Grow(size_t bytes);

  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;       // of buffer_
  size_t size_ = 0;           // bytes in buffer_
  uint32_t blocks_ = 0;       // whole blocks in buffer_ (the open message not counted)
  size_t message_start_ = 0;  // buffer position of the open message's header
  bool in_message_ = false;
};

}  // namespace ks
