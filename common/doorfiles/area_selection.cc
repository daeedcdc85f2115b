/*
 * Picks the source of the caller's area selection, loads it as a list of base numbers, and gives
 * the bases he may read consecutive numbers. Loading and numbering keep separate results and each
 * starts its own afresh, so either can be run again.
 */
#include "common/doorfiles/area_selection.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"

namespace ks {

// The caller's choice counts only from mode 2 up, and must then be exactly 1: mode 2 with
// OwnAreaConfig 2 answers false.
bool ChooseOwnSelection(const SetupRec& setup, const DoorUserRec& user) {
  const uint8_t mode = setup.Get(SetupRec::AreaConfigMode);
  return mode == 1 || (mode >= 2 && user.Get(DoorUserRec::OwnAreaConfig) == 1);
}

std::vector<MsgBaseRec> AreaSelection::PrepareAreaSelection(
    const SelectionPlace& place, const DoorUserRec& user, MsgBaseFile& bases,
    const BaseTest& can_read, const std::function<void(int percent)>& progress) {
  use_own_ = ChooseOwnSelection(place.setup, user);
  selected_.clear();
  if (!use_own_) {
    selected_ =
        LoadHostSelection(place.drives, place.config, bases, place.host_user_number, progress);
    return {};
  }
  const std::string name =
      OwnScanFileName(place.setup.Get(SetupRec::ScanPath), place.user_record_number);
  OwnSelection own =
      LoadOwnSelection(place.drives, name, bases, user.Get(DoorUserRec::LastVisit) > 0, can_read);
  selected_ = std::move(own.selected);
  return std::move(own.new_bases);
}

void AreaSelection::NumberReadableBases(MsgBaseFile& bases, const BaseTest& can_read) {
  const uint64_t count = CountMessageBases(bases);
  base_list_number_.assign(count, 0);
  readable_count_ = 0;
  MsgBaseRec base = bases.NewRecord();
  RecordSweep sweep(bases);
  for (uint64_t r = 0; r < count; ++r) {
    ReadMessageBase(sweep, r, &base);
    // Counting up before storing starts the numbers at 1 and leaves 0 for unreadable: readable,
    // locked, readable gives 1, 0, 2.
    if (can_read(base)) base_list_number_[r] = ++readable_count_;
  }
}

bool AreaSelection::IsSelected(uint16_t base_number) const {
  return std::find(selected_.begin(), selected_.end(), base_number) != selected_.end();
}

}  // namespace ks
