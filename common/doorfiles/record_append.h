// Appending whole records to a file of fixed-size records that other nodes
// append to at the same time (USERS.KS, the host's per-base scan files).
//
// The records go out in one write on an O_APPEND descriptor, so two nodes
// never overwrite each other and each learns the record number its records
// landed at. A partial record at the end of the file (a writer that was cut
// off) would put every later record off its boundary; the same write first
// completes it with zero bytes, so the new records start on a boundary and
// the old partial bytes are kept as the start of one whole record. When
// another node appended between the size test and the write, the records
// landed off the boundary: they are left where they are and the append is
// made again after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/platform/file.h"

namespace ks {

// Appends `records` (a whole number of `record_size`-byte records) to the
// open `file`; `*first` is the number of the first record written. Returns 0
// or the DOS error; 100 when the records could not be put on a boundary.
int AppendOnRecordBoundary(platform::File& file, size_t record_size, std::string_view records,
                           uint64_t* first);

}  // namespace ks
