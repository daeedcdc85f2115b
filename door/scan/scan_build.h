// The scan of a download: every area the caller takes part in is read,
// each message classified into one selection byte of the scan table file,
// the first choice made within the limits and the table shown; then the
// bundling prompt and the packet writer.
#pragma once

#include <cstdint>
#include <functional>

#include "common/host/msg_base_rec.h"
#include "common/util/ordered_work.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// What the packet writer of the download's format does for the scan.
struct ScanPacketWriter {
  // Called for every MBASES.DAT record in order during a Blue Wave scan
  // (the .INF area records); may be empty.
  std::function<void(uint32_t record, const MsgBaseRec& base)> AreaRecord;
  // Writes the packet from the table; true when a packet was written.
  std::function<bool(ScanTable& table)> WritePacket;
};

// Runs the scan into `table`, shows it, runs the bundling prompt unless the
// download is automatic, and then the writer. True when a packet was
// written; false when the caller aborted the scan (a blank) or the prompt
// (Q), or the writer wrote none. The scan table file is deleted at every
// end; the entries stay for the lastread update. With kOneThread the scan
// classifies every stretch of headers on the caller's thread; the table is
// the same.
bool BuildScanTable(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer,
                    Threading threading = Threading::kWorkers);

// The scan alone, up to and with the totals row: false when the caller
// aborted it with a blank (the scan table file is then deleted).
bool ScanAreas(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer,
               Threading threading = Threading::kWorkers);

}  // namespace ks
