// Writing the chosen messages of a download into the QWK packet files
// (qwk_files.h), after the caller confirmed the scan table.
//
// MESSAGES.DAT gets the producer block, then, in this order, the chosen
// private mail (area 1, when it takes part and the caller wants it) and the
// chosen messages of every base area that takes part, each with its .NDX
// index file; CONTROL.DAT lists the conferences. Private mail has status
// "*", conference 0 and message number i + 2, a base message status "-",
// conference BaseNumber and number i + 1 (i its header record number).
//
// What went in is kept for the work after the transfer: WrittenAreaList
// gets an entry for every base written (its last message), WrittenEmailList
// the EMAIL.HDR record numbers of the private mail addressed to the caller
// (IsPersonal), and only those: mail to others that a caller with
// ReadAnyPrivateAcs may read is never deleted for him.
//
// Messages are made in stretches of headers on worker threads
// (qwk_stretch.h) and put into the packet in order, the packet's writes going
// on meanwhile on a thread of MESSAGES.DAT's own; only a few stretches are in
// memory at once, so a base of any size takes no more memory than some tens
// of megabytes. Headers are taken only as far as both the scan's
// selection bytes and the header file reach: a header file that grew or
// shrank or broke off since the scan ends its base at the last header that
// can be read, and every message written has its index record and its
// block count, so the packet stays consistent. A blank typed while a base
// is written aborts the packet (the keyboard is looked at before a base's
// first message and then every 32 messages). Write failures on the packet
// files, and read failures of a text, are unrecoverable (DosFailure).
#pragma once

#include "common/util/ordered_work.h"
#include "door/qwk/qwk_files.h"
#include "door/qwk/written_lists.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// Writes the packet; true when every chosen message was written, false when
// the caller aborted. With kOneThread every stretch and every write is done
// on the caller's thread; the packet's bytes are the same.
bool WriteQwkPacket(Session& session, ScanTable& table, QwkFiles& files, WrittenAreaList& areas,
                    WrittenEmailList& emails, Threading threading = Threading::kWorkers);

}  // namespace ks
