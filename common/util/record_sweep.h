// A pass over the records of a RecordFile, reading many of them at once.
//
// A pass over every base or selection record at start-up or in a scan
// would otherwise cost one read call per record. A sweep reads a block of
// records with one call and gives them out from memory; a record outside
// the block read last starts a new block there. What it gives is the file
// as it was when the block was read: a record that is to be changed and
// written back is read again, under its lock, from the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/util/record.h"
#include "common/util/record_file.h"

namespace ks {

class RecordSweep {
 public:
  // Records read at once: 256 base records are 70 KB.
  static constexpr size_t kBlockRecords = 256;

  explicit RecordSweep(RecordFile& file, size_t block_records = kBlockRecords)
      : file_(file), block_records_(block_records == 0 ? 1 : block_records) {}

  // Reads record n whole into `record`, as RecordFile::Read does: a record
  // that is missing or partial is error 100 and leaves `record` unchanged.
  int Read(uint64_t n, Record* record);

 private:
  RecordFile& file_;
  size_t block_records_;
  uint64_t first_ = 0;  // the record number of the block's first record
  std::string block_;   // whole records only
};

}  // namespace ks
