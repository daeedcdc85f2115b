// The caller's own area selection file, ScanPath + <n> + ".SCN" (n the
// caller's UserRecordNumber, decimal), a file of AreaScanRec.
//
// At session start every base of MBASES.DAT that has no record yet gets one,
// unselected, at the end of the file, in MBASES.DAT order; of those the bases
// the caller may read are announced to him as new, unless this is his first
// session. Base numbers are the full 16-bit range: any number is kept and
// looked up, and any count of records or selected bases is held.
//
// A partial record at the end of the file (a writer cut off) is not a
// record: it is not read, and the next record written covers it, so records
// stay on their boundaries. The file belongs to one door user, so records
// are written at their own numbers rather than appended.
//
// Any I/O failure on the file is unrecoverable (DosFailure).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"

namespace ks {

// Whether the caller may read a base (its ReadCondition, through CheckAccess).
using BaseTest = std::function<bool(const MsgBaseRec& base)>;

// ScanPath + decimal record number + ".SCN".
std::string OwnScanFileName(std::string_view scan_path, uint16_t user_record_number);

struct OwnSelection {
  std::vector<uint16_t> selected;     // base numbers of selected records, in file order
  std::vector<MsgBaseRec> new_bases;  // the bases to announce, in MBASES.DAT order
};

// Session start with the own file: opens it (created when missing), reads
// every record, appends a record {base number, 0} for each base of `bases`
// not seen before and closes the file. A new base is announced when
// `announce` (the caller has visited before, LastVisit > 0) and
// `can_read(base)`.
OwnSelection LoadOwnSelection(const platform::DriveMap& drives, std::string_view file_name,
                              MsgBaseFile& bases, bool announce, const BaseTest& can_read);

// Sets Selected of every record whose BaseNumber is `base_number`. A base
// without a record is left without one; the file must exist.
void SetOwnSelected(const platform::DriveMap& drives, std::string_view file_name,
                    uint16_t base_number, bool selected);

// Whether the first record whose BaseNumber is `base_number` is selected;
// nothing when the base has no record. The file must exist.
std::optional<bool> ReadOwnSelected(const platform::DriveMap& drives, std::string_view file_name,
                                    uint16_t base_number);

}  // namespace ks
