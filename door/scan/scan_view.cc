/*
 * Turns a scan table into screen output: a relisting runs heading, rows, then totals, with one
 * text line built per listed area. Drawing the totals also changes state, since it stores the
 * download sum in the table and writes a log line, so a listing stopped early does neither.
 */
#include "door/scan/scan_view.h"

#include "common/host/msg_title.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/scan/scan_access.h"
#include "door/scan/scan_classify.h"
#include "door/scan/scan_rows.h"

namespace ks {
namespace {

// Lines of the heading, where the page count of a relisting starts.
constexpr int kHeadingLines = 7;

// A private area returns early, since its title comes from the area number and no base record is
// read for it. For the others a failed read goes to CheckDos before a row is built.
std::string RowOf(Session& session, const ScanTable& table, uint32_t area) {
  const ScanAreaEntry& entry = table.Entry(area);
  if (IsPrivateArea(area))
    return RowText(area, PrivateAreaTitle(area), entry, AreaForced(session, area));
  MsgBaseRec base = session.message_bases.NewRecord();
  CheckDos(session.message_bases.Read(BaseRecordOfArea(area), &base));
  return RowText(area, StripBaseTitle(base), entry, BaseForced(session, base));
}

}  // namespace

void DrawScanHeading(Session& session, bool qwk) {
  Terminal& terminal = *session.terminal;
  const DoorUserRec& user = session.users.user();
  terminal.ClearScreen();
  terminal.WritePiped(HeadingText(qwk, session.host_user.Get(HostUserRec::Name),
                                  session.host_user.Get(HostUserRec::RealName), AnyKeyword(user),
                                  AnyFilter(user)));
}

void ShowTotals(Session& session, ScanTable& table) {
  Terminal& terminal = *session.terminal;
  ScanSums sums = SumAreas(table);
  terminal.WritePiped(TotalsText(sums));
  table.TotalDownload = sums.download;
  std::string limits = LimitLinesText(table);
  if (!limits.empty()) terminal.WritePiped(limits + "\r\n");
  session.Log(':', " Scanning totals:  " + std::to_string(sums.total) + " total, " +
                       std::to_string(sums.fresh) + " new, " + std::to_string(sums.personal) +
                       " personal.");
}

void RelistScanTable(Session& session, ScanTable& table) {
  Terminal& terminal = *session.terminal;
  DrawScanHeading(session, table.for_qwk);
  int page_length = session.host_user.Get(HostUserRec::PageLength);
  int rows = kHeadingLines;
  for (uint32_t area = 1; area <= table.AreaCount(); ++area) {
    if (!table.Entry(area).Has(kInScan)) continue;
    // Checked once before each listed row; a local key other than a blank is read and dropped.
    if (terminal.LocalKeyWaiting() && terminal.ReadLocalKey() == ' ') {
      terminal.SetForeground(12);
      terminal.WriteLines("\r\nAborted.");
      return;
    }
    terminal.WritePiped(RowOf(session, table, area));
    // With a page length of 24 the count runs from 7 to 23, so the first pause follows 17 rows. It
    // then restarts at 1, and later pauses come 23 rows apart.
    if (page_length >= 8 && rows == page_length - 1) {
      terminal.WriteMci(session.host_texts.pause);
      terminal.GetKey();
      terminal.WriteText("\r" + std::string(79, ' ') + "\r");
      rows = 0;
    }
    ++rows;
  }
  ShowTotals(session, table);
}

}  // namespace ks
