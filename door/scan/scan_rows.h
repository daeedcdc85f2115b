// The texts of the scan table screen: heading, area rows, totals and limit
// lines, as pipe-coded text for WritePiped.
//
// A row fills exactly one 80-column line and sends no line end:
//   1-4 area number, 6-30 title, 32-37 Status, 39-43 Total, then New, KeyW,
//   Filt, Pers (5 wide each after a blank), Size (5 wide + "k"), # DL.
// Counts wider than their column push the rest of the row right rather than
// lose digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/scan/scan_table.h"

namespace ks {

// `value` right-aligned in `width`, never cut.
std::string CountText(uint64_t value, int width);

// "Forced" for a forced area, else "------" with P, A, N, F, K in positions
// 1-5 for PersonalOnly, ToAllOnly, MarkN, FilterOut, KeywordMode and L
// (LastN) or S (FirstN) in position 6.
std::string StatusText(uint16_t mode, bool forced);

// Columns 1-31: number, title cut or padded to 25, blank.
std::string RowStartText(uint32_t area, std::string_view title, bool skipped);
// Columns 32-38: Status and a blank.
std::string RowStatusText(std::string_view status, bool skipped);
// Columns 39-43: the total.
std::string RowTotalText(uint32_t total, bool skipped);
// Columns 44-80: New, KeyW, Filt, Pers, Size and # DL (0 when Skipped).
std::string RowCountsText(const ScanAreaEntry& entry);
// A whole row.
std::string RowText(uint32_t area, std::string_view title, const ScanAreaEntry& entry, bool forced);

// The title of a private area.
std::string_view PrivateAreaTitle(uint32_t area);

// The heading from the first line on (the screen is cleared before it).
std::string HeadingText(bool qwk, std::string_view name, std::string_view real_name, bool keywords,
                        bool filters);

// Sums of the totals row over the areas with InScan.
struct ScanSums {
  uint32_t total = 0;
  uint32_t fresh = 0;  // New
  uint32_t keyword = 0;
  uint32_t filter = 0;
  uint32_t personal = 0;
  uint32_t bytes = 0;
  uint32_t download = 0;  // over the areas not Skipped
};
ScanSums SumAreas(const ScanTable& table);

// The totals row with its rules above and below.
std::string TotalsText(const ScanSums& sums);
// The lines of the raised limit flags, in order (empty when none is).
std::string LimitLinesText(const ScanTable& table);

}  // namespace ks
