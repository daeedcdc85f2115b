/*
 * Turns scan table entries into pipe-coded text and changes nothing in the table. Each piece of a
 * row opens with its own colour code, so it can be sent without relying on the piece before it.
 * SumAreas adds up the entries and TotalsText lays the sums out under the same columns. Visible
 * widths must keep adding up to 80, because rows, rules and column titles carry no line end.
 */
#include "door/scan/scan_rows.h"

#include "common/util/text.h"

namespace ks {
namespace {

constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';

std::string Rule(std::string_view colors, char c) {
  return std::string(colors) + std::string(80, c);
}

}  // namespace

// CountText(42, 5) gives three blanks and 42. The early return also keeps the unsigned subtraction
// below from wrapping when the digits outnumber the width.
std::string CountText(uint64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

// Each letter has a fixed place: PersonalOnly with KeywordMode gives P---K-.
std::string StatusText(uint16_t mode, bool forced) {
  if (forced) return "Forced";
  std::string status = "------";
  if ((mode & kPersonalOnly) != 0) status[0] = 'P';
  if ((mode & kToAllOnly) != 0) status[1] = 'A';
  if ((mode & kMarkN) != 0) status[2] = 'N';
  if ((mode & kFilterOut) != 0) status[3] = 'F';
  if ((mode & kKeywordMode) != 0) status[4] = 'K';
  // With both bits set L wins, as LastN does in Reevaluate.
  if ((mode & kLastN) != 0) {
    status[5] = 'L';
  } else if ((mode & kFirstN) != 0) {
    status[5] = 'S';
  }
  return status;
}

std::string RowStartText(uint32_t area, std::string_view title, bool skipped) {
  return std::string(skipped ? "|02" : "|10") + CountText(area, 4) + (skipped ? " |01" : " |09") +
         PadRight(title, 25) + " ";
}

std::string RowStatusText(std::string_view status, bool skipped) {
  return std::string(skipped ? "|08" : "|07") + std::string(status) + " ";
}

std::string RowTotalText(uint32_t total, bool skipped) {
  return std::string(skipped ? "|03" : "|11") + CountText(total, 5);
}

// Size is in whole kilobytes rounded down, so 2047 bytes show as 1k. A skipped area keeps its
// other figures and shows 0 only for # DL.
std::string RowCountsText(const ScanAreaEntry& entry) {
  bool skipped = entry.Has(kSkipped);
  return std::string(skipped ? "|03" : "|11") + " " + CountText(entry.NewCount, 5) + " " +
         CountText(entry.KeywordCount, 5) + " " + CountText(entry.FilterCount, 5) + " " +
         CountText(entry.PersonalCount, 5) + " " + CountText(entry.ByteSize / 1024, 5) + "k " +
         CountText(skipped ? 0 : entry.DownloadCount, 5);
}

std::string RowText(uint32_t area, std::string_view title, const ScanAreaEntry& entry,
                    bool forced) {
  bool skipped = entry.Has(kSkipped);
  return RowStartText(area, title, skipped) +
         RowStatusText(StatusText(entry.Mode, forced), skipped) +
         RowTotalText(entry.TotalCount, skipped) + RowCountsText(entry);
}

// Anything but the netmail area gets the second title, so the area must already be known to be
// private.
std::string_view PrivateAreaTitle(uint32_t area) {
  return area == kPrivateNetmailArea ? "Private Netmail" : "Private Mail";
}

std::string HeadingText(bool qwk, std::string_view name, std::string_view real_name, bool keywords,
                        bool filters) {
  std::string text = "|15Building ";
  text += qwk ? "QWK " : "BLUE WAVE ";
  text += "scan table...\r\n|09Logon Name: |07" + PadRight(name, 46);
  text += std::string("|09Keyword Scan: |07") + (keywords ? "|07ON\r\n" : "|07OFF\r\n");
  text += "|09Real Name : |07" + PadRight(real_name, 46);
  text += std::string("|09Filters Scan: |07") + (filters ? "|07ON\r\n" : "|07OFF\r\n");
  text += Rule("|16|09", kLowerHalf);
  text += "|17|15 Num Area                      Status Total   New  KeyW  Filt  Pers   Size  # DL";
  text += Rule("|16|08", kUpperHalf);
  text += "|16|09";
  return text;
}

// Areas are numbered from 1, so AreaCount itself is included. Skipped areas in the scan add to
// every sum but download, matching the 0 in their rows.
ScanSums SumAreas(const ScanTable& table) {
  ScanSums sums;
  for (uint32_t area = 1; area <= table.AreaCount(); ++area) {
    const ScanAreaEntry& entry = table.Entry(area);
    if (!entry.Has(kInScan)) continue;
    sums.total += entry.TotalCount;
    sums.fresh += entry.NewCount;
    sums.keyword += entry.KeywordCount;
    sums.filter += entry.FilterCount;
    sums.personal += entry.PersonalCount;
    sums.bytes += entry.ByteSize;
    if (!entry.Has(kSkipped)) sums.download += entry.DownloadCount;
  }
  return sums;
}

std::string TotalsText(const ScanSums& sums) {
  std::string text = Rule("|16|09", kLowerHalf);
  // The label fills 38 columns, which puts the total in column 39 as in the area rows; a new label
  // must keep that length.
  text += "|17|10  Kovasend Scan Table Totals          |07";
  text += CountText(sums.total, 5) + " " + CountText(sums.fresh, 5) + " " +
          CountText(sums.keyword, 5) + " " + CountText(sums.filter, 5) + " " +
          CountText(sums.personal, 5) + " " + CountText(sums.bytes / 1024, 5) + "k " +
          CountText(sums.download, 5);
  text += "|17|15                                      Total   New  KeyW  Filt  Pers   Size  # DL";
  text += Rule("|16|08", kUpperHalf);
  return text;
}

// HoldBack raises the flags independently, so one refused message can bring up to three lines.
std::string LimitLinesText(const ScanTable& table) {
  const ScanLimits& limits = table.limits();
  std::string text;
  if (table.AreaLimitHit)
    text += "|03Maximum messages per base limit of |11" + NumberText(limits.MaxAreaMessages) +
            "|03 reached.\r\n";
  if (table.PacketLimitHit)
    text += "|03Maximum total messages limit of |11" + NumberText(limits.MaxPacketMessages) +
            "|03 reached.\r\n";
  if (table.UserLimitHit)
    text += "|03Your self-defined maximum messages limit of |11" + NumberText(limits.MessageLimit) +
            "|03 reached.\r\n";
  return text;
}

}  // namespace ks
