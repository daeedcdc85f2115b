#include "door/scan/scan_build.h"

#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_files.h"
#include "common/host/msg_title.h"
#include "common/util/failure.h"
#include "door/scan/bundling.h"
#include "door/scan/header_stream.h"
#include "door/scan/scan_access.h"
#include "door/scan/scan_classify.h"
#include "door/scan/scan_rows.h"
#include "door/scan/scan_select.h"
#include "door/scan/scan_view.h"

namespace ks {
namespace {

// Selection bytes gathered before they are appended to the file.
constexpr size_t kFlushBytes = 64 * 1024;

enum class AreaResult { kDone, kAborted };

// Collects an area's selection bytes and appends them in large pieces.
class SelectionWriter {
 public:
  explicit SelectionWriter(ScanTable& table) : table_(table) { bytes_.reserve(kFlushBytes); }
  void Add(uint8_t selection) {
    bytes_.push_back(static_cast<char>(selection));
    if (bytes_.size() >= kFlushBytes) Flush();
  }
  void Flush() {
    table_.AppendBytes(bytes_);
    bytes_.clear();
  }

 private:
  ScanTable& table_;
  std::string bytes_;
};

class Scanner {
 public:
  Scanner(Session& session, ScanTable& table)
      : session_(session),
        terminal_(*session.terminal),
        table_(table),
        caller_(MakeCallerMatch(session.host_user, session.users.user(),
                                session.Passes(session.setup.Get(SetupRec::ReadAnyPrivateAcs)))) {}

  void ScanPrivateArea(uint32_t area);
  AreaResult ScanBaseArea(uint32_t area, const MsgBaseRec& base);

 private:
  AreaResult ScanBase(uint32_t area, const MsgBaseRec& base, int32_t last_read);
  // Reads the keys waiting; true when one of them is a blank.
  bool AbortKey();

  Session& session_;
  Terminal& terminal_;
  ScanTable& table_;
  CallerMatch caller_;
  MessageNames names_;
  // The header file of the area being scanned; one for all areas, so that
  // its block is allocated once.
  HeaderStream stream_;
};

void Scanner::ScanPrivateArea(uint32_t area) {
  bool netmail = area == kPrivateNetmailArea;
  ScanAreaEntry& entry = table_.Entry(area);
  entry.Mode = kScannedMode;
  terminal_.WritePiped(RowStartText(area, PrivateAreaTitle(area), false) +
                       RowStatusText(StatusText(entry.Mode, AreaForced(session_, area)), false));
  HeaderStream& stream = stream_;
  if (stream.Open(session_.drives, FilesOfEmail(session_.host_config).header_file) != 0) {
    terminal_.WritePiped("|12Error");
    return;
  }
  entry.SelectionOffset = table_.FileSize();
  SelectionWriter bytes(table_);
  std::string_view bytes_of_header;
  while (stream.Next(&bytes_of_header)) {
    HeaderBytes header(bytes_of_header);
    names_.Take(header, caller_);
    if (!PrivateMessageEligible(header, names_, netmail, caller_)) {
      bytes.Add(kIneligible);
      continue;
    }
    uint8_t selection =
        kIsNew | kIsSelected |
        (ClassifyMessage(names_, caller_) & (kIsPersonal | kIsKeywordHit | kIsFilterHit));
    ++entry.TotalCount;
    ++entry.NewCount;
    ++entry.DownloadCount;
    entry.ByteSize += header.TextLength() + kMessageOverhead;
    CountBits(entry, selection);
    bytes.Add(selection);
  }
  bytes.Flush();
  entry.MessageCount = stream.index();
  stream.Close();
  terminal_.WritePiped(RowTotalText(entry.TotalCount, false) + RowCountsText(entry));
}

AreaResult Scanner::ScanBaseArea(uint32_t area, const MsgBaseRec& base) {
  ScanAreaEntry& entry = table_.Entry(area);
  entry.Mode = kScannedMode;
  terminal_.WritePiped(RowStartText(area, StripBaseTitle(base), false));
  HostScanRec scan;
  if (ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                         &scan) != 0) {
    terminal_.SetForeground(12);
    terminal_.WriteLines("Error in .SCN");
    session_.Log('!', " Error in " + base.Get(MsgBaseRec::FileStem) + ".SCN; area skipped");
    return AreaResult::kDone;
  }
  return ScanBase(area, base, scan.Get(HostScanRec::LastRead));
}

AreaResult Scanner::ScanBase(uint32_t area, const MsgBaseRec& base, int32_t last_read) {
  ScanAreaEntry& entry = table_.Entry(area);
  terminal_.SetForeground(10);
  HeaderStream& stream = stream_;
  if (stream.Open(session_.drives, FilesOfBase(session_.host_config, base).header_file) != 0) {
    terminal_.WriteLines("");
    return AreaResult::kDone;
  }
  entry.MessageCount = entry.TotalCount = stream.count();
  entry.SelectionOffset = table_.FileSize();
  terminal_.WritePiped(RowStatusText(StatusText(entry.Mode, BaseForced(session_, base)), false) +
                       RowTotalText(entry.TotalCount, false));
  bool private_allowed = base.HasFlag(MsgBaseRec::kPrivateAllowed);
  SelectionWriter bytes(table_);
  std::string_view bytes_of_header;
  for (;;) {
    // The keyboard is looked at once per block of headers: often enough to
    // answer at once, rarely enough not to slow the sweep.
    if (stream.AtBlockStart() && AbortKey()) {
      terminal_.WritePiped("|12\r\nAborted.\r\n");
      session_.Log(':', " Scanning aborted!");
      session_.clock.SleepMs(1500);
      stream.Close();
      table_.TruncateTo(entry.SelectionOffset);
      entry.MessageCount = 0;
      return AreaResult::kAborted;
    }
    if (!stream.Next(&bytes_of_header)) break;
    HeaderBytes header(bytes_of_header);
    names_.Take(header, caller_);
    if (!BaseMessageEligible(header, names_, private_allowed, caller_)) {
      bytes.Add(kIneligible);
      continue;
    }
    uint8_t selection = ClassifyMessage(names_, caller_);
    if (IsNewMessage(header, last_read)) {
      selection |= kIsNew;
      ++entry.NewCount;
      if (!HoldBack(table_, entry.DownloadCount)) {
        selection |= kIsSelected;
        ++entry.DownloadCount;
        ++table_.SelectedTotal;
        entry.ByteSize += header.TextLength() + kMessageOverhead;
      }
      CountBits(entry, selection);
    }
    bytes.Add(selection);
  }
  bytes.Flush();
  // A header that could not be read ends the base here: the area holds the
  // messages classified so far, and only those.
  if (stream.index() != entry.MessageCount) entry.MessageCount = entry.TotalCount = stream.index();
  stream.Close();
  terminal_.WritePiped(RowCountsText(entry));
  return AreaResult::kDone;
}

bool Scanner::AbortKey() {
  bool blank = false;
  while (!blank && terminal_.KeyWaiting()) blank = terminal_.GetKey() == ' ';
  return blank;
}

ScanLimits LimitsOf(const Session& session) {
  ScanLimits limits;
  limits.MaxAreaMessages = session.setup.Get(SetupRec::MaxAreaMessages);
  limits.MaxPacketMessages = session.setup.Get(SetupRec::MaxPacketMessages);
  limits.MessageLimit = session.users.user().Get(DoorUserRec::MessageLimit);
  return limits;
}

}  // namespace

bool ScanAreas(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  uint64_t base_count = 0;
  CheckDos(session.message_bases.Count(&base_count));
  table.Begin(session.drives,
              ScanTableFileName(session.setup.Get(SetupRec::TempPath), session.state.NodeNumber),
              static_cast<uint32_t>(base_count + 2), LimitsOf(session));
  table.ForQwk = qwk;
  DrawScanHeading(session, qwk);

  Scanner scanner(session, table);
  if (PrivateAreaWanted(session, false)) scanner.ScanPrivateArea(kPrivateMailArea);
  if (!qwk && PrivateAreaWanted(session, true)) scanner.ScanPrivateArea(kPrivateNetmailArea);

  MsgBaseRec base;
  for (uint32_t r = 0; r < base_count; ++r) {
    CheckDos(session.message_bases.Read(r, &base));
    if (!qwk && writer.AreaRecord) writer.AreaRecord(r, base);
    uint32_t area = AreaOfBaseRecord(r);
    bool scanned =
        session.CanRead(base) && session.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber));
    if (!scanned) continue;  // Mode stays 0
    if (scanner.ScanBaseArea(area, base) == AreaResult::kAborted) {
      table.Delete();
      return false;
    }
  }
  ShowTotals(session, table);
  return true;
}

bool BuildScanTable(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer) {
  if (!ScanAreas(session, table, qwk, writer)) return false;
  if (session.state.AutoDownload || BundlingPrompt(session, table)) {
    bool written = writer.WritePacket ? writer.WritePacket(table) : false;
    session.Log('#', qwk ? " BUNDLING QWK MAIL PACKET" : " BUNDLING BLUE WAVE MAIL PACKET");
    table.Delete();
    return written;
  }
  session.terminal->WritePiped("|12Aborted.\r\n\r\n");
  session.Log('-', " Download session aborted!");
  table.Delete();
  session.Log('=', " Lastread pointers NOT updated");
  return false;
}

}  // namespace ks
