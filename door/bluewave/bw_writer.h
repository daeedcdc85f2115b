// Writing the chosen messages of a download into the Blue Wave packet files
// (bw_packet_files.h), after the caller confirmed the scan table.
//
// Area by area, in this order: Private Mail (area 1) and Private Netmail
// (area 2) when they take part and the caller wants them, then every base
// that takes part (InScan, not Skipped), is selected and readable and whose
// host scan record can be read, in MBASES.DAT order. Each area whose .HDR
// and .DAT exist gets one MixRec, even with no message; its counts are the
// FtiRecs actually written for it and how many of them were personal. Each
// chosen message gets an FtiRec and its text in the .DAT (bw_fti.h);
// MsgNumber is the header's record number in a base, record number + 1 in
// the e-mail base. Missing e-mail files show "|12Error" and leave the
// pseudo-area out; a base without its files is left out silently.
//
// What went in is kept for the work after the transfer: WrittenAreaList gets
// an entry for every base with a chosen message (its last message written),
// WrittenEmailList the EMAIL.HDR record numbers (from 1) of the personal
// mail of the two pseudo-areas.
//
// Messages are made in stretches of headers on worker threads
// (bw_stretch.h), through the same header and text readers the scan and the
// QWK writer use, and put into the packet in order, the .DAT and .FTI
// written meanwhile on threads of their own; only a few stretches and the
// packet files' buffers are in memory, whatever the number of messages. A
// header file that ends early ends its area after the last whole header; a
// text that cannot be read goes in as no text. A blank typed while a base
// is written (the keyboard is looked at before the base's first message and
// then every 32 messages) aborts the packet: the area keeps what was written
// and the result is false. Write failures of the packet files are
// unrecoverable (DosFailure).
#pragma once

#include "common/util/ordered_work.h"
#include "door/bluewave/bw_packet_files.h"
#include "door/qwk/written_lists.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// Writes the packet, with the progress bar; true when every chosen message
// was written, false when the caller aborted. Everything written is
// finished. With kOneThread every stretch and every write is done on the
// caller's thread; the packet's bytes are the same.
bool BundleBlueWave(Session& session, ScanTable& table, BlueWaveFiles& files,
                    WrittenAreaList& areas, WrittenEmailList& emails,
                    Threading threading = Threading::kWorkers);

}  // namespace ks
