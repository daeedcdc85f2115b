#include "door/scan/scan_build.h"

#include <algorithm>
#include <deque>
#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_header_stream.h"
#include "common/host/msg_title.h"
#include "common/util/failure.h"
#include "common/util/ordered_work.h"
#include "common/util/record_sweep.h"
#include "door/scan/bundling.h"
#include "door/scan/scan_access.h"
#include "door/scan/scan_classify.h"
#include "door/scan/scan_rows.h"
#include "door/scan/scan_select.h"
#include "door/scan/scan_stretch.h"
#include "door/scan/scan_view.h"

namespace ks {
namespace {

// Selection bytes gathered before they are appended to the file.
constexpr size_t kFlushBytes = 64 * 1024;

// Bases planned ahead of the one being shown, at most.
constexpr size_t kPlannedAhead = 64;
// Threads classifying stretches besides the scan's own.
constexpr size_t kScanThreads = 3;

enum class AreaResult { kDone, kAborted };

using StretchWork = OrderedWork<ScanStretchJob, ScanStretch, ScanStretchScratch>;

// A base record, planned ahead of its row: what its scan needs, with the
// stretches given to the workers so far.
struct PlannedScan {
  explicit PlannedScan(const MsgBaseFile& bases) : base(bases.NewRecord()) {}
  uint32_t record = 0;  // in MBASES.DAT
  uint32_t area = 0;
  MsgBaseRec base{GenerationA()};
  bool scanned = false;      // the caller may read it and has selected it
  bool scan_error = false;   // its .SCN record could not be read
  bool open_failed = false;  // nor its header file opened
  std::string header_path;
  uint32_t count = 0;  // headers when planned
  int32_t last_read = 0;
  bool private_allowed = false;
  uint32_t next_first = 0;  // first header of the next stretch to give
  bool fully_given = false;
  uint32_t stretches_given = 0;  // and not taken back yet
  // Showing:
  bool begun = false;
  bool at_start = false;  // the keyboard not looked at yet for it
  bool ended = false;     // its headers ended early: the stretches after are dropped
  uint32_t taken = 0;     // headers classified
};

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
  Scanner(Session& session, ScanTable& table, uint64_t base_count)
      : session_(session),
        terminal_(*session.terminal),
        table_(table),
        caller_(MakeCallerMatch(session.host_user, session.users.user(),
                                session.Passes(session.setup.Get(SetupRec::ReadAnyPrivateAcs)))),
        base_count_(base_count),
        base_sweep_(session.message_bases),
        selection_bytes_(table) {}

  void ScanPrivateArea(uint32_t area);
  // Scans every base record in turn (those the caller may read and has
  // selected), showing their rows.
  AreaResult ScanBaseAreas(const ScanPacketWriter& writer, bool qwk, Threading threading);

 private:
  // Gives the workers the next stretch, planning bases as needed; false
  // when there is none left to give.
  bool GiveStretch(StretchWork& work);
  // Plans the next base record; false after the last.
  bool PlanNext();
  void BeginBase(PlannedScan& planned);
  void TakeStretch(PlannedScan& planned, const ScanStretch& stretch);
  void EndBase(PlannedScan& planned);
  // Reads the keys waiting; true when one of them is a blank.
  bool AbortKey();

  Session& session_;
  Terminal& terminal_;
  ScanTable& table_;
  CallerMatch caller_;
  MessageNames names_;
  // The header file of the private area being scanned; one for both, so
  // that its block is allocated once.
  HeaderStream stream_;
  const uint64_t base_count_;
  RecordSweep base_sweep_;  // MBASES.DAT, read a block at a time
  uint64_t next_record_ = 0;
  std::deque<PlannedScan> planned_;
  SelectionWriter selection_bytes_;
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

bool Scanner::PlanNext() {
  while (next_record_ < base_count_) {
    const uint32_t r = static_cast<uint32_t>(next_record_++);
    PlannedScan& planned = planned_.emplace_back(session_.message_bases);
    planned.record = r;
    planned.area = AreaOfBaseRecord(r);
    planned.fully_given = true;
    ReadMessageBase(base_sweep_, r, &planned.base);
    planned.scanned = session_.CanRead(planned.base) &&
                      session_.areas.IsSelected(planned.base.Get(MsgBaseRec::BaseNumber));
    if (!planned.scanned) return true;  // Mode stays 0
    HostScanRec scan;
    if (ReadHostScanRecord(session_.drives, session_.host_config, planned.base,
                           session_.state.UserNumber, &scan) != 0) {
      planned.scan_error = true;
      return true;
    }
    // Opened here only to be counted; the stretches read it.
    HeaderStream headers;
    if (headers.Open(session_.drives,
                     FilesOfBase(session_.host_config, planned.base).header_file) != 0) {
      planned.open_failed = true;
      return true;
    }
    planned.header_path = headers.path();
    planned.count = headers.count();
    planned.last_read = scan.Get(HostScanRec::LastRead);
    planned.private_allowed = planned.base.HasFlag(MsgBaseRec::kPrivateAllowed);
    planned.fully_given = planned.count == 0;
    return true;
  }
  return false;
}

bool Scanner::GiveStretch(StretchWork& work) {
  for (;;) {
    if (planned_.empty() || planned_.back().fully_given) {
      if (planned_.size() >= kPlannedAhead || !PlanNext()) return false;
      continue;
    }
    PlannedScan& planned = planned_.back();
    ScanStretchJob& job = work.NextJob();
    job.header_path = planned.header_path;
    job.caller = &caller_;
    job.private_allowed = planned.private_allowed;
    job.last_read = planned.last_read;
    job.first = planned.next_first;
    job.count = std::min(kScanStretchHeaders, planned.count - planned.next_first);
    planned.next_first += job.count;
    planned.fully_given = planned.next_first >= planned.count;
    work.Submit();
    ++planned.stretches_given;
    return true;
  }
}

AreaResult Scanner::ScanBaseAreas(const ScanPacketWriter& writer, bool qwk, Threading threading) {
  const size_t threads = WorkerThreads(kScanThreads, threading);
  StretchWork work(threads, 2 * threads + 2, ClassifyScanStretch);
  for (;;) {
    while (!work.Full() && GiveStretch(work)) {
    }
    if (planned_.empty()) return AreaResult::kDone;
    PlannedScan& planned = planned_.front();
    if (!planned.begun) {
      planned.begun = true;
      if (!qwk && writer.AreaRecord) writer.AreaRecord(planned.record, planned.base);
      if (planned.scanned) BeginBase(planned);
    }
    if (planned.stretches_given > 0 || (planned.scanned && planned.at_start)) {
      // The keyboard is looked at once per stretch of headers: often enough
      // to answer at once, rarely enough not to slow the sweep.
      planned.at_start = false;
      if (AbortKey()) {
        terminal_.WritePiped("|12\r\nAborted.\r\n");
        session_.Log(':', " Scanning aborted!");
        session_.clock.SleepMs(1500);
        table_.TruncateTo(table_.Entry(planned.area).SelectionOffset);
        table_.Entry(planned.area).MessageCount = 0;
        return AreaResult::kAborted;
      }
    }
    if (planned.stretches_given > 0) {
      const ScanStretch& stretch = work.Front();
      if (!planned.ended) TakeStretch(planned, stretch);
      if (stretch.headers_ended) planned.ended = true;
      work.PopFront();
      --planned.stretches_given;
      continue;
    }
    if (!planned.fully_given) continue;  // more of it to give
    if (planned.scanned) EndBase(planned);
    planned_.pop_front();
  }
}

void Scanner::BeginBase(PlannedScan& planned) {
  ScanAreaEntry& entry = table_.Entry(planned.area);
  entry.Mode = kScannedMode;
  terminal_.WritePiped(RowStartText(planned.area, StripBaseTitle(planned.base), false));
  if (planned.scan_error) {
    terminal_.SetForeground(12);
    terminal_.WriteLines("Error in .SCN");
    session_.Log('!', " Error in " + planned.base.Get(MsgBaseRec::FileStem) + ".SCN; area skipped");
    return;
  }
  terminal_.SetForeground(10);
  if (planned.open_failed) {
    terminal_.WriteLines("");
    return;
  }
  entry.MessageCount = entry.TotalCount = planned.count;
  entry.SelectionOffset = table_.FileSize();
  terminal_.WritePiped(
      RowStatusText(StatusText(entry.Mode, BaseForced(session_, planned.base)), false) +
      RowTotalText(entry.TotalCount, false));
  planned.at_start = true;
}

void Scanner::TakeStretch(PlannedScan& planned, const ScanStretch& stretch) {
  ScanAreaEntry& entry = table_.Entry(planned.area);
  for (size_t i = 0; i < stretch.marks.size(); ++i) {
    uint8_t selection = static_cast<uint8_t>(stretch.marks[i]);
    if ((selection & kIsNew) != 0 && (selection & kIneligible) == 0) {
      ++entry.NewCount;
      if (!HoldBack(table_, entry.DownloadCount)) {
        selection |= kIsSelected;
        ++entry.DownloadCount;
        ++table_.SelectedTotal;
        entry.ByteSize += stretch.text_lengths[i] + kMessageOverhead;
      }
      CountBits(entry, selection);
    }
    selection_bytes_.Add(selection);
  }
  planned.taken += static_cast<uint32_t>(stretch.marks.size());
}

void Scanner::EndBase(PlannedScan& planned) {
  if (planned.scan_error || planned.open_failed) return;
  ScanAreaEntry& entry = table_.Entry(planned.area);
  selection_bytes_.Flush();
  // A header that could not be read ends the base here: the area holds the
  // messages classified so far, and only those.
  if (planned.taken != entry.MessageCount) entry.MessageCount = entry.TotalCount = planned.taken;
  terminal_.WritePiped(RowCountsText(entry));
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

bool ScanAreas(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer,
               Threading threading) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  uint64_t base_count = 0;
  CheckDos(session.message_bases.Count(&base_count));
  table.Begin(session.drives,
              ScanTableFileName(session.setup.Get(SetupRec::TempPath),
                                session.terminal->state().NodeNumber),
              static_cast<uint32_t>(base_count + 2), LimitsOf(session));
  table.for_qwk = qwk;
  DrawScanHeading(session, qwk);

  Scanner scanner(session, table, base_count);
  if (PrivateAreaWanted(session, false)) scanner.ScanPrivateArea(kPrivateMailArea);
  if (!qwk && PrivateAreaWanted(session, true)) scanner.ScanPrivateArea(kPrivateNetmailArea);

  if (scanner.ScanBaseAreas(writer, qwk, threading) == AreaResult::kAborted) {
    table.Delete();
    return false;
  }
  ShowTotals(session, table);
  return true;
}

bool BuildScanTable(Session& session, ScanTable& table, bool qwk, const ScanPacketWriter& writer,
                    Threading threading) {
  if (!ScanAreas(session, table, qwk, writer, threading)) return false;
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
