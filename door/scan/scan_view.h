// Drawing the scan table: the heading, the rows of a relisting and the
// totals row with its limit lines.
#pragma once

#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// Clears the screen and draws the heading (caller's names, whether keyword
// and filter scans are on, the column line).
void DrawScanHeading(Session& session, bool qwk);

// The totals row over the areas with InScan, then a line per raised limit
// flag (and an empty line after them); TotalDownload := the "# DL" sum.
// Logs the totals.
void ShowTotals(Session& session, ScanTable& table);

// The R command: heading, a row per area with InScan, totals. A blank on the
// local keyboard stops the listing ("Aborted.", no totals); the rows pause
// every page (PageLength of HostUserRec; none below 8 lines).
void RelistScanTable(Session& session, ScanTable& table);

}  // namespace ks
