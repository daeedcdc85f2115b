// PACKDUPES: cuts DUPES.KS to its newest MaxDupes records.
//
// The records n - m .. n - 1 (m = MaxDupes) become the whole file, in their
// order, written to DUPES.$$$ and renamed over DUPES.KS. Nothing is written
// when DUPES.KS is missing, already holds at most m records, or when m is 0
// or negative (which would empty the duplicate check).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"

namespace ks {

// Returns the number of records dropped.
uint64_t RunPackDupes(LocalScreen& screen, const platform::DriveMap& drives,
                      std::string_view directory, int64_t max_dupes);

}  // namespace ks
