/*
 * Fills and empties the lists of written areas and e-mails, reusing the prepared area entries
 * through a fill counter.
 */
#include "door/qwk/written_lists.h"

namespace ks {

WrittenAreaEntry& WrittenAreaList::TakeNext(uint32_t base_index) {
  // Growing may move the entries, so a reference returned earlier must not be used after the next
  // call.
  if (fill_ == entries_.size()) entries_.emplace_back();
  WrittenAreaEntry& entry = entries_[fill_++];
  entry = WrittenAreaEntry{0, base_index, 0, 0};
  return entry;
}

void StartWrittenAreaList(const ScanTable& table, WrittenAreaList* list) {
  list->entries_.clear();
  list->fill_ = 0;
  for (uint32_t area = kFirstBaseArea; area <= table.AreaCount(); ++area) {
    const ScanAreaEntry& entry = table.Entry(area);
    if (entry.Has(kInScan) && !entry.Has(kSkipped)) {
      list->entries_.push_back(WrittenAreaEntry{0, BaseRecordOfArea(area), 0, 0});
    }
  }
}

void FreeWrittenAreaList(WrittenAreaList* list) {
  list->entries_.clear();
  list->entries_.shrink_to_fit();
  list->fill_ = 0;
}

void StartWrittenEmailList(WrittenEmailList* list) { list->clear(); }

}  // namespace ks
