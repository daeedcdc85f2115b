// Choosing the messages of an area within the limits.
//
// The first pass of the scan chooses every new eligible message of a base
// until a limit holds it back; Reevaluate chooses an area's messages again by
// its Mode after a bundling command. Private areas are never held back by
// the limits and never count in SelectedTotal, in either pass.
#pragma once

#include <cstdint>

#include "door/scan/scan_table.h"

namespace ks {

// Whether the limits hold back one more chosen message of a base whose entry
// has `download_count` chosen so far; raises the flag of each limit whose own
// test holds.
bool HoldBack(ScanTable& table, uint32_t download_count);

// Adds the personal, to-ALL, keyword and filter bits of `selection` to the
// entry's counts.
void CountBits(ScanAreaEntry& entry, uint8_t selection);

// Chooses the area's messages again by its Mode:
//   not InScan   nothing
//   Skipped      DownloadCount taken off SelectedTotal, then 0
//   LastN        from the last message backwards, any age, up to LastLimit
//                (then LastLimit := DownloadCount)
//   FirstN       from the first new message on, any age, up to FirstLimit
//                (then FirstLimit := DownloadCount)
//   otherwise    every new message
// A message is a candidate by the first mode bit that applies (KeywordMode:
// keyword hit or personal; PersonalOnly; ToAllOnly; else any), never a
// filter hit under FilterOut. ByteSize is kept from the first pass. The
// area's bytes are walked in blocks, never held whole.
void Reevaluate(ScanTable& table, uint32_t area);

}  // namespace ks
