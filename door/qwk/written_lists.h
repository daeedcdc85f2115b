// What a packet writer put into the packet, kept for the work after a
// successful transfer: the lastread update reads WrittenAreaList, the e-mail
// deletion WrittenEmailList. Both packet writers (QWK and Blue Wave) fill
// them; the download session owns them for the length of the download.
//
// WrittenAreaList holds one entry per base area of the bundling. It is
// started with an entry for every base area that takes part (InScan, not
// Skipped), in MBASES.DAT order; each base a writer then writes takes the
// next entry (the fill counter counts them) and resets it before its
// messages go in. Entries beyond the fill counter say nothing. The list
// grows when a writer takes more entries than it was started with, so no
// base is ever left out of the update however many bases MBASES.DAT holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "door/scan/scan_table.h"

namespace ks {

struct WrittenAreaEntry {
  uint8_t Written = 0;       // 1 once a message of the base went into the packet
  uint32_t BaseIndex = 0;    // record number of the base in MBASES.DAT
  uint32_t LastIndex = 0;    // header record number of the base's last message written
  int32_t LastPostedAt = 0;  // PostedAt of that message
  bool operator==(const WrittenAreaEntry&) const = default;
};

class WrittenAreaList {
 public:
  // The next entry (fill counter + 1), set to {0, base_index, 0, 0}.
  WrittenAreaEntry& TakeNext(uint32_t base_index);
  // The entries taken so far, in the order taken.
  std::span<const WrittenAreaEntry> Filled() const { return {entries_.data(), fill_}; }
  bool empty() const { return fill_ == 0; }
  // Every entry, those beyond the fill counter included.
  const std::vector<WrittenAreaEntry>& entries() const { return entries_; }

 private:
  friend void StartWrittenAreaList(const ScanTable& table, WrittenAreaList* list);
  friend void FreeWrittenAreaList(WrittenAreaList* list);
  std::vector<WrittenAreaEntry> entries_;
  size_t fill_ = 0;
};

// At the start of every bundling: an entry {0, r, 0, 0} for every base area
// r + 3 with InScan and not Skipped, in MBASES.DAT order; the fill counter 0.
void StartWrittenAreaList(const ScanTable& table, WrittenAreaList* list);
// At the end of the download: no entries.
void FreeWrittenAreaList(WrittenAreaList* list);

// EMAIL.HDR record numbers (from 1) of the caller's own private mail put
// into the packet, in the order written, for MarkEmailDeleted.
using WrittenEmailList = std::vector<uint64_t>;

// Made empty by the download session before the scan.
void StartWrittenEmailList(WrittenEmailList* list);

}  // namespace ks
