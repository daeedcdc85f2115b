// The host's per-base scan files, MessageDir + FileStem + ".SCN", files of
// HostScanRec shared by every host user and node: each operation opens the
// file, reads or writes the caller's one record and closes it at once.
//
// A user without a record in a base's file (the file missing or shorter than
// his user number) gets {NewScan 1, LastRead 0} records appended up to his
// own, so that base counts as selected. Extending is one append under the
// file's lock that starts on a record boundary (record_append.h): nodes
// extending the same file at once never overwrite each other's records nor
// add the same users twice, a partial record at the end is completed rather
// than shifting every record after it, and a write that fails is cut back.
// The caller's record is then read back from the file. Setting NewScan
// holds the lock of the caller's record from its re-read to its write.
//
// Host user numbers start at 1; user 0 has no record in any file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"

namespace ks {

// MessageDir + FileStem + ".SCN".
std::string HostScanFileName(const HostConfigRec& config, const MsgBaseRec& base);

// Makes sure the scan file `name`, opened as `file` just before, holds a
// record for user `u` (see above). Returns 0 or the DOS error; user 0 is
// error 100.
int ExtendHostScanFile(const platform::DriveMap& drives, const std::string& name, uint16_t u,
                       const RecordFile& file);

// The caller's record of `base`'s scan file, creating or extending the file
// when needed. Returns 0 or the DOS error of the file operation that failed
// (`*record` is then unchanged); user number 0 is error 100.
int ReadHostScanRecord(const platform::DriveMap& drives, const HostConfigRec& config,
                       const MsgBaseRec& base, uint16_t host_user_number, HostScanRec* record);

// Sets NewScan of the caller's record of `base`. A base whose scan file is
// missing or cannot be opened is skipped; a file too short for the caller is
// extended first. Any later I/O failure is unrecoverable (DosFailure).
void SetHostNewScan(const platform::DriveMap& drives, const HostConfigRec& config,
                    const MsgBaseRec& base, uint16_t host_user_number, bool selected);

// Session start with the host's files: the base numbers of the bases of
// `bases` whose record has NewScan set, in MBASES.DAT order. `progress(p)` is
// called before base i of N is read when p, (i + 1) x 100 / N rounded, is a
// multiple of 5 other than the last one shown (0 counts as shown). A failure
// on a base's scan file is unrecoverable (DosFailure).
std::vector<uint16_t> LoadHostSelection(const platform::DriveMap& drives,
                                        const HostConfigRec& config, MsgBaseFile& bases,
                                        uint16_t host_user_number,
                                        const std::function<void(int percent)>& progress);

}  // namespace ks
