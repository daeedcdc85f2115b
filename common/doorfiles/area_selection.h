// The caller's area selection for the session: which message bases he wants
// in his packets, and the area numbers of the bases he may read.
//
// Where the selection lives is decided once, at session start: the door's own
// <n>.SCN file (area_scan_file.h) or the host's per-base scan files
// (host_scan_file.h). The session calls, in order:
//   PrepareAreaSelection   after the caller's DoorUserRec was found or made
//   StampLastVisit         (door_users.h)
//   NumberReadableBases
// The screen is the session's: it shows the returned new bases (own file) as
// the new-base notice, and the host files' progress line from `progress`.
//
// The lists are sized by what they hold: any base number (the full Word
// range) and any number of selected bases and of bases.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/doorfiles/area_scan_file.h"
#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"

namespace ks {

// The caller's files, as the start-up found them.
struct SelectionPlace {
  const platform::DriveMap& drives;
  const SetupRec& setup;        // AreaConfigMode, ScanPath
  const HostConfigRec& config;  // MessageDir, for the host's scan files
  uint16_t user_record_number;  // the door's UserRecordNumber: <n>.SCN
  uint16_t host_user_number;    // the caller's record in the host's scan files
};

// Whether the own file is used: AreaConfigMode 1, or 2 and more (the
// caller's choice) with OwnAreaConfig 1.
bool ChooseOwnSelection(const SetupRec& setup, const DoorUserRec& user);

class AreaSelection {
 public:
  // Decides UseOwnSelection and loads SelectedList. With the own file, bases
  // new to it are added unselected, and those `can_read` passes are returned
  // for the notice when the caller has visited before (LastVisit > 0). With
  // the host's files, `progress(percent)` drives the progress line and
  // nothing is returned. I/O failures are unrecoverable (DosFailure).
  std::vector<MsgBaseRec> PrepareAreaSelection(const SelectionPlace& place, const DoorUserRec& user,
                                               MsgBaseFile& bases, const BaseTest& can_read,
                                               const std::function<void(int percent)>& progress);

  // BaseListNumber[r] := k when MBASES.DAT record r is the k-th base (in file
  // order) that `can_read` passes, else 0. The session's `can_read`
  // refreshes the caller's TimeLeftToday before each access test.
  void NumberReadableBases(MsgBaseFile& bases, const BaseTest& can_read);

  bool IsSelected(uint16_t base_number) const;

  bool UseOwnSelection() const { return use_own_; }
  // The selected base numbers, in the order loaded or added; the area
  // selection screen and the offline configuration change it.
  std::vector<uint16_t>& SelectedList() { return selected_; }
  const std::vector<uint16_t>& SelectedList() const { return selected_; }
  // One entry per MBASES.DAT record: 0, or the base's number among the
  // readable bases (shown as area k + 2).
  const std::vector<uint32_t>& BaseListNumber() const { return base_list_number_; }
  uint32_t ReadableBaseCount() const { return readable_count_; }

 private:
  bool use_own_ = false;
  std::vector<uint16_t> selected_;
  std::vector<uint32_t> base_list_number_;
  uint32_t readable_count_ = 0;
};

}  // namespace ks
