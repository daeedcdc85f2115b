#include "door/scan/scan_build.h"

#include <algorithm>
#include <deque>
#include <string>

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

// Bases planned ahead of the one being shown, at most.
constexpr size_t kPlannedAhead = 64;
// Threads opening bases and classifying stretches besides the scan's own.
constexpr size_t kScanThreads = kWorkersPerKind;

enum class AreaResult { kDone, kAborted };

using OpeningWork = OrderedWork<ScanOpeningJob, ScanOpening, ScanStretchScratch>;
using StretchWork = OrderedWork<ScanStretchJob, ScanStretch, ScanStretchScratch>;

// A base record, planned ahead of its row. A base the caller scans is opened
// on a worker with its first stretch (OpenScanBase); the stretches after it
// are given once the opening is done, while the bases before it are shown.
struct PlannedScan {
  explicit PlannedScan(const MsgBaseFile& bases) : base(bases.NewRecord()) {}
  uint32_t record = 0;  // in MBASES.DAT
  uint32_t area = 0;
  MsgBaseRec base{GenerationA()};
  bool scanned = false;  // the caller may read it and has selected it
  // From its opening, once it is done:
  bool opened = false;
  bool scan_error = false;   // its .SCN record could not be read
  bool open_failed = false;  // nor its header file opened
  std::string header_path;
  uint32_t count = 0;  // headers when opened
  int32_t last_read = 0;
  uint32_t next_first = 0;       // first header of the next stretch to give
  uint32_t stretches_given = 0;  // and not taken back yet
  // Showing:
  bool begun = false;
  bool ended = false;  // its headers ended early: the stretches after are dropped
  uint32_t taken = 0;  // headers classified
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
        base_sweep_(session.message_bases) {}

  void ScanPrivateArea(uint32_t area);
  // Scans every base record in turn (those the caller may read and has
  // selected), showing their rows.
  AreaResult ScanBaseAreas(const ScanPacketWriter& writer, bool qwk, Threading threading);

 private:
  // Plans the next base record, giving its opening to the workers when the
  // caller scans it; false after the last or when enough are planned.
  bool PlanNext(OpeningWork& openings);
  // Gives the workers the stretches after the first of the bases planned,
  // in order, as far as there is room: those of a large base while the
  // bases before it are shown.
  void GiveStretches(OpeningWork& openings, StretchWork& stretches);
  // Gives the next stretch of the base after its first; false when there
  // is none left to give.
  bool GiveStretch(PlannedScan& planned, StretchWork& work);
  static bool MoreToGive(const PlannedScan& planned) {
    return !planned.ended && planned.next_first < planned.count;
  }
  // What the base's opening found.
  void TakeOpening(PlannedScan& planned, const ScanOpening& opening);
  // Shows the start of the base's row; false when an error ended it there.
  bool BeginBase(PlannedScan& planned);
  void TakeStretch(PlannedScan& planned, const ScanStretch& stretch);
  void EndBase(PlannedScan& planned);
  // The keyboard is looked at once per stretch of headers: often enough
  // to answer at once, rarely enough not to slow the sweep. True when the
  // caller aborted with a blank: the area's bytes are then forgotten.
  bool Aborted(const PlannedScan& planned);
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
  std::string_view bytes_of_header;
  while (stream.Next(&bytes_of_header)) {
    HeaderBytes header(bytes_of_header);
    names_.Take(header, caller_);
    if (!PrivateMessageEligible(header, names_, netmail, caller_)) {
      table_.AppendByte(kIneligible);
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
    table_.AppendByte(selection);
  }
  entry.MessageCount = stream.index();
  stream.Close();
  terminal_.WritePiped(RowTotalText(entry.TotalCount, false) + RowCountsText(entry));
}

bool Scanner::PlanNext(OpeningWork& openings) {
  while (planned_.size() < kPlannedAhead && next_record_ < base_count_) {
    const uint32_t r = static_cast<uint32_t>(next_record_++);
    PlannedScan& planned = planned_.emplace_back(session_.message_bases);
    planned.record = r;
    planned.area = AreaOfBaseRecord(r);
    ReadMessageBase(base_sweep_, r, &planned.base);
    planned.scanned = session_.CanRead(planned.base) &&
                      session_.areas.IsSelected(planned.base.Get(MsgBaseRec::BaseNumber));
    if (!planned.scanned) return true;  // Mode stays 0
    ScanOpeningJob& job = openings.NextJob();
    job.drives = &session_.drives;
    job.config = &session_.host_config;
    job.base = planned.base;
    job.user_number = session_.state.UserNumber;
    job.caller = &caller_;
    openings.Submit();
    return true;
  }
  return false;
}

void Scanner::GiveStretches(OpeningWork& openings, StretchWork& stretches) {
  GiveStretchesInOrder(
      planned_, openings, stretches, [](const PlannedScan& planned) { return planned.scanned; },
      [this](PlannedScan& planned, const ScanOpening& opening) { TakeOpening(planned, opening); },
      [this, &stretches](PlannedScan& planned) { return GiveStretch(planned, stretches); },
      MoreToGive);
}

bool Scanner::GiveStretch(PlannedScan& planned, StretchWork& work) {
  if (!planned.opened || !MoreToGive(planned)) return false;
  ScanStretchJob& job = work.NextJob();
  job.header_path = planned.header_path;
  job.caller = &caller_;
  job.private_allowed = planned.base.HasFlag(MsgBaseRec::kPrivateAllowed);
  job.last_read = planned.last_read;
  job.first = planned.next_first;
  job.count = std::min(kScanStretchHeaders, planned.count - planned.next_first);
  planned.next_first += job.count;
  work.Submit();
  ++planned.stretches_given;
  return true;
}

void Scanner::TakeOpening(PlannedScan& planned, const ScanOpening& opening) {
  planned.opened = true;
  planned.scan_error = opening.scan_error;
  planned.open_failed = opening.open_failed;
  planned.header_path = opening.header_path;
  planned.count = opening.count;
  planned.last_read = opening.last_read;
  planned.next_first = static_cast<uint32_t>(opening.first.marks.size());
  planned.ended = opening.first.headers_ended;
}

AreaResult Scanner::ScanBaseAreas(const ScanPacketWriter& writer, bool qwk, Threading threading) {
  const size_t threads = WorkerThreads(kScanThreads, threading);
  OpeningWork openings(threads, 2 * threads + 2, OpenScanBase);
  StretchWork stretches(threads, 2 * threads + 2, ClassifyScanStretch);
  for (;;) {
    while (!openings.Full() && PlanNext(openings)) {
    }
    if (planned_.empty()) return AreaResult::kDone;
    GiveStretches(openings, stretches);
    PlannedScan& planned = planned_.front();
    if (!planned.begun) {
      planned.begun = true;
      if (!qwk && writer.AreaRecord) writer.AreaRecord(planned.record, planned.base);
      if (!planned.scanned) {
        planned_.pop_front();
        continue;
      }
      const ScanOpening& opening = openings.Front();
      if (!planned.opened) TakeOpening(planned, opening);
      const bool opened = BeginBase(planned);
      if (opened && Aborted(planned)) return AreaResult::kAborted;
      if (opened) TakeStretch(planned, opening.first);
      openings.PopFront();
      continue;
    }
    if (planned.stretches_given > 0) {
      if (Aborted(planned)) return AreaResult::kAborted;
      const ScanStretch& stretch = stretches.Front();
      if (!planned.ended) TakeStretch(planned, stretch);
      if (stretch.headers_ended) planned.ended = true;
      stretches.PopFront();
      --planned.stretches_given;
      continue;
    }
    if (MoreToGive(planned)) continue;
    EndBase(planned);
    planned_.pop_front();
  }
}

bool Scanner::Aborted(const PlannedScan& planned) {
  if (!AbortKey()) return false;
  terminal_.WritePiped("|12\r\nAborted.\r\n");
  session_.Log(':', " Scanning aborted!");
  session_.clock.SleepMs(1500);
  table_.TruncateTo(table_.Entry(planned.area).SelectionOffset);
  table_.Entry(planned.area).MessageCount = 0;
  return true;
}

bool Scanner::BeginBase(PlannedScan& planned) {
  ScanAreaEntry& entry = table_.Entry(planned.area);
  entry.Mode = kScannedMode;
  terminal_.WritePiped(RowStartText(planned.area, StripBaseTitle(planned.base), false));
  if (planned.scan_error) {
    terminal_.SetForeground(12);
    terminal_.WriteLines("Error in .SCN");
    session_.Log('!', " Error in " + planned.base.Get(MsgBaseRec::FileStem) + ".SCN; area skipped");
    return false;
  }
  terminal_.SetForeground(10);
  if (planned.open_failed) {
    terminal_.WriteLines("");
    return false;
  }
  entry.MessageCount = entry.TotalCount = planned.count;
  entry.SelectionOffset = table_.FileSize();
  terminal_.WritePiped(
      RowStatusText(StatusText(entry.Mode, BaseForced(session_, planned.base)), false) +
      RowTotalText(entry.TotalCount, false));
  return true;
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
    table_.AppendByte(selection);
  }
  planned.taken += static_cast<uint32_t>(stretch.marks.size());
}

void Scanner::EndBase(PlannedScan& planned) {
  if (planned.scan_error || planned.open_failed) return;
  ScanAreaEntry& entry = table_.Entry(planned.area);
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
  table.WriteAppended();  // the file holds the whole scan while the caller decides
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
