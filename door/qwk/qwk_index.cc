#include "door/qwk/qwk_index.h"

#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/qwk/mbf.h"

namespace ks {
namespace {

constexpr size_t kFlushSize = 256 << 10;

}  // namespace

QwkIndexRec QwkIndexOf(uint32_t block_number, uint16_t conference) {
  const MbfSingle mbf = EncodeMbfSingle(block_number);
  QwkIndexRec rec;
  rec.Set(QwkIndexRec::Block,
          std::string_view(reinterpret_cast<const char*>(mbf.data()), mbf.size()));
  rec.Set(QwkIndexRec::Conference, static_cast<uint8_t>(conference & 0xFF));
  return rec;
}

std::string QwkIndexName(uint16_t conference) { return ZeroPad(conference, 3) + ".NDX"; }

int QwkIndexFile::Create(const platform::DriveMap& drives, std::string_view name) {
  buffer_.clear();
  written_ = 0;
  return file_.Open(drives, name, platform::OpenMode::kCreate);
}

void QwkIndexFile::Add(uint32_t block_number, uint16_t conference) {
  buffer_ += QwkIndexOf(block_number, conference).view();
  if (buffer_.size() >= kFlushSize) Flush();
}

void QwkIndexFile::Flush() {
  if (buffer_.empty()) return;
  CheckDos(file_.WriteAt(written_, buffer_.data(), buffer_.size()));
  written_ += buffer_.size();
  buffer_.clear();
}

void QwkIndexFile::Close() {
  if (!file_.is_open()) return;
  Flush();
  CheckDos(file_.Close());
}

}  // namespace ks
