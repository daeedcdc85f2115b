// PACKSCAN: removes from every door user's <n>.SCN the records of message
// bases that are no longer in MBASES.DAT.
//
// For n = 0 .. (USERS.KS records) - 1 whose ScanPath + n + ".SCN" exists,
// the records whose BaseNumber is in `base_numbers` are kept in their order.
// A file of any length is read whole. A file that would come out the same
// is not written; the others are written to <n>.SC$, brought to the disk
// together, and then each renamed over its <n>.SCN, so a run stopped at any
// moment leaves each file old or new. A partial record at the end (a writer
// cut off) is no record and is dropped.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"

namespace ks {

struct PackScanResult {
  uint32_t files_packed = 0;     // files rewritten
  uint64_t records_dropped = 0;  // records of bases that are gone
};

PackScanResult RunPackScan(LocalScreen& screen, const platform::DriveMap& drives,
                           std::string_view scan_path, uint32_t user_count,
                           const std::unordered_set<uint16_t>& base_numbers);

}  // namespace ks
