// An open reply file as a reader's source of bytes; a failed read is
// unrecoverable (DosFailure).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/platform/file.h"
#include "common/util/failure.h"
#include "door/qwk/qwk_reply_reader.h"

namespace ks {

class ReplyFileSource : public QwkReplySource {
 public:
  // `file` must outlive the source.
  explicit ReplyFileSource(platform::File& file) : file_(file) { CheckDos(file_.Size(&size_)); }
  uint64_t Size() override { return size_; }
  void Read(uint64_t offset, char* buffer, size_t length) override {
    CheckDos(file_.ReadExactly(offset, buffer, length));
  }

 private:
  platform::File& file_;
  uint64_t size_ = 0;
};

}  // namespace ks
