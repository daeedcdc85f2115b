/*
 * Makes the 5-byte index records of a packet and collects them in memory before writing.
 * QwkIndexOf builds a single record through the record codec, while QwkIndexFile puts the same
 * bytes straight into its buffer. Create comes first, then Add for each message, then Close, which
 * writes the remainder.
 */
#include "door/qwk/qwk_index.h"

#include <cstring>

#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/qwk/mbf.h"

namespace ks {
namespace {

// 262144 bytes; with records of 5 bytes the 52429th reaches it.
constexpr size_t kFlushSize = 256 << 10;

void FillIndex(uint32_t block_number, uint16_t conference, QwkIndexRec* rec) {
  const MbfSingle mbf = EncodeMbfSingle(block_number);
  rec->Set(QwkIndexRec::Block,
           std::string_view(reinterpret_cast<const char*>(mbf.data()), mbf.size()));
  // Conferences 44 and 300 both give 0x2C here; the name of the index file tells them apart.
  rec->Set(QwkIndexRec::Conference, static_cast<uint8_t>(conference & 0xFF));
}

}  // namespace

QwkIndexRec QwkIndexOf(uint32_t block_number, uint16_t conference) {
  QwkIndexRec rec;
  FillIndex(block_number, conference, &rec);
  return rec;
}

std::string QwkIndexName(uint16_t conference) { return ZeroPad(conference, 3) + ".NDX"; }

int QwkIndexFile::Create(const platform::DriveMap& drives, std::string_view name) {
  // Buffer and offset start afresh, so nothing of an earlier file gets into this one.
  buffer_.clear();
  written_ = 0;
  return file_.OpenAsWritten(drives, name, platform::OpenMode::kCreateNew);
}

void QwkIndexFile::Add(uint32_t block_number, uint16_t conference) {
  // One record per message: its two fields are put together in place, at
  // their offsets, rather than set in a record and copied.
  static_assert(QwkIndexRec::Block.offset + QwkIndexRec::Block.length <= QwkIndexRec::kSize &&
                QwkIndexRec::Conference.offset < QwkIndexRec::kSize);
  const MbfSingle mbf = EncodeMbfSingle(block_number);
  static_assert(sizeof(MbfSingle) == QwkIndexRec::Block.length);
  char rec[QwkIndexRec::kSize] = {};
  std::memcpy(rec + QwkIndexRec::Block.offset, mbf.data(), QwkIndexRec::Block.length);
  rec[QwkIndexRec::Conference.offset] = static_cast<char>(conference & 0xFF);
  buffer_.append(rec, sizeof rec);
  if (buffer_.size() >= kFlushSize) Flush();
}

void QwkIndexFile::Flush() {
  if (buffer_.empty()) return;
  CheckDos(file_.WriteAt(written_, buffer_.data(), buffer_.size()));
  // written_ is the file offset of the next piece, so it moves on before the buffer is emptied.
  written_ += buffer_.size();
  buffer_.clear();
}

void QwkIndexFile::Close() {
  // Closing a file that is not open does nothing.
  if (!file_.is_open()) return;
  Flush();
  CheckDos(file_.Close());
}

}  // namespace ks
