// The caller's lastread pointers in the host's per-base scan files
// (host_scan_file.h): record u - 1 of MessageDir + FileStem + ".SCN", u the
// caller's host user number, holds the PostedAt of the last message he has
// seen.
//
// Both operations show the progress figure (lastread_progress.h) and run
// with the inactivity limit off. A scan file too short to hold the caller's
// record is left unchanged. Read and write failures after a file was opened
// are unrecoverable (DosFailure).
#pragma once

#include <cstdint>

#include "door/qwk/written_lists.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// After a delivered packet: for every base of `written` that had a message
// written and whose area has UpdateLastRead in `table`, the caller's record
// becomes {NewScan 1, LastRead LastPostedAt}. A base whose scan file is
// missing gets one of u records: {1, 0} (what the host assumes for a user
// without a record) for the other users and the caller's in record u - 1,
// so no other user's pointer moves. Nothing is shown when no base was
// written.
void UpdateAfterDownload(Session& session, const ScanTable& table, const WrittenAreaList& written,
                         uint16_t u);

// Asks for a number of days N (up to three digits) and sets the caller's
// pointer of every selected base to the last message posted before
// midnight N days ago (0 when there is none, so every message is new).
// Anything but a number is refused with "Illegal value, aborted.".
void ResetByDays(Session& session);

}  // namespace ks
