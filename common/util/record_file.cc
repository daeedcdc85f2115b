/*
 * Turns record numbers into byte offsets and hands the transfers to platform::File, whose error
 * numbers pass through. The file must be open before records are used, and no method here takes a
 * lock.
 */
#include "common/util/record_file.h"

namespace ks {

int RecordFile::Open(const platform::DriveMap& drives, std::string_view name,
                     platform::OpenMode mode) {
  return file_.Open(drives, name, mode);
}

int RecordFile::OpenNative(const std::string& path, platform::OpenMode mode) {
  return file_.OpenNative(path, mode);
}

int RecordFile::Count(uint64_t* count) const {
  uint64_t size = 0;
  int error = file_.Size(&size);
  *count = size / record_size_;
  return error;
}

// The bytes go through a local buffer, so a failed read returns before `record` is touched.
int RecordFile::Read(uint64_t n, Record* record) {
  std::string bytes(record_size_, '\0');
  if (int error = file_.ReadExactly(n * record_size_, bytes.data(), bytes.size())) return error;
  record->Assign(bytes);
  return 0;
}

int RecordFile::Write(uint64_t n, const Record& record) {
  std::string bytes = Bytes(record);
  return file_.WriteAt(n * record_size_, bytes.data(), bytes.size());
}

int RecordFile::Append(const Record& record, uint64_t* number) {
  std::string bytes = Bytes(record);
  uint64_t landed = 0;
  *number = 0;
  if (int error = file_.Append(bytes.data(), bytes.size(), &landed)) return error;
  *number = landed / record_size_;
  // With 4-byte records, landing at offset 5 gives number 1, remainder 1 and so error 100.
  return landed % record_size_ == 0 ? 0 : 100;
}

std::string RecordFile::Bytes(const Record& record) const {
  std::string bytes(record.view().substr(0, record_size_));
  // A longer record was cut above; a shorter one is zero-filled here.
  bytes.resize(record_size_, '\0');
  return bytes;
}

}  // namespace ks
