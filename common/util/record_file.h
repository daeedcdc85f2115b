// A data file of fixed-size records without a header.
//
// Record n lies at n x record size. The record count is the file size divided
// by the record size; a partial record at the end (left by a writer that was
// cut off) is not counted and never read. Every operation returns 0 or a DOS
// error number; whether that is unrecoverable is the caller's decision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record.h"

namespace ks {

class RecordFile {
 public:
  explicit RecordFile(size_t record_size) : record_size_(record_size) {}

  // Opens a DOS or native name (see dos_path.h).
  int Open(const platform::DriveMap& drives, std::string_view name,
           platform::OpenMode mode = platform::OpenMode::kReadWrite);
  int OpenNative(const std::string& path, platform::OpenMode mode = platform::OpenMode::kReadWrite);
  bool is_open() const { return file_.is_open(); }
  int Close() { return file_.Close(); }
  size_t record_size() const { return record_size_; }
  // The file itself, for its locks (platform::FileLock).
  platform::File& file() { return file_; }
  // Takes the lock of record n's bytes into `*lock`, for a read-modify-write
  // of that record (33 when it is not granted in time).
  int LockRecord(uint64_t n, platform::FileLock* lock) {
    return lock->Acquire(file_, n * record_size_, record_size_);
  }

  // The number of whole records in the file.
  int Count(uint64_t* count) const;
  // The number of whole records when it was opened (File::size_when_opened).
  uint64_t CountWhenOpened() const { return file_.size_when_opened() / record_size_; }
  // Reads record n whole into `record` (its bytes, cut or zero-filled to its
  // own size); a record that is missing or partial is error 100 and leaves
  // `record` unchanged.
  int Read(uint64_t n, Record* record);
  // Writes `record` (cut or zero-filled to the record size) as record n.
  int Write(uint64_t n, const Record& record);
  // Appends `record` in one write; `*number` is the record number it landed
  // at. When a partial record lay at the end, the new record cannot land on a
  // record boundary: it is written all the same and error 100 is returned.
  int Append(const Record& record, uint64_t* number);

 private:
  std::string Bytes(const Record& record) const;

  size_t record_size_;
  platform::File file_;
};

}  // namespace ks
