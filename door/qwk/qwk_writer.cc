#include "door/qwk/qwk_writer.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/ordered_work.h"
#include "common/util/record_sweep.h"
#include "door/qwk/qwk_control.h"
#include "door/qwk/qwk_index.h"
#include "door/qwk/qwk_progress.h"
#include "door/qwk/qwk_stretch.h"
#include "door/scan/scan_access.h"

namespace ks {
namespace {

// Messages written between two looks at the keyboard.
constexpr uint32_t kKeyCheckInterval = 32;
// Bases planned ahead of the one being written, at most.
constexpr size_t kPlannedAhead = 64;

using StretchWork = OrderedWork<QwkStretchJob, QwkStretch, QwkStretchScratch>;

// Threads making stretches besides the writer's own: enough that the writing
// never waits for them, leaving the other processors to the BBS's other nodes.
constexpr size_t kStretchThreads = 3;

// The e-mail base or one base record, in packet order, planned ahead of its
// writing: what to write, with the stretches given to the workers so far.
struct PlannedBase {
  bool private_mail = false;
  uint32_t record = 0;      // in MBASES.DAT
  uint32_t area = 0;        // in the scan table
  bool error = false;       // the e-mail base would not open: "Error"
  bool takes_part = false;  // has an index file (and, a base, a written-area entry)
  QwkStretchJob files;      // paths, status, numbering; the stretch fields unset
  uint32_t count = 0;       // headers to go through
  uint32_t next_first = 0;  // first header of the next stretch to give
  bool fully_given = false;
  uint32_t stretches_given = 0;  // and not taken back yet
  // Writing:
  bool begun = false;
  bool ended = false;  // its headers ended early: the stretches after are dropped
  uint32_t since_key_check = kKeyCheckInterval;
  QwkIndexFile index;
  WrittenAreaEntry* entry = nullptr;
};

class QwkWriter {
 public:
  QwkWriter(Session& session, ScanTable& table, QwkFiles& files, WrittenAreaList& areas,
            WrittenEmailList& emails, Threading threading)
      : session_(session),
        terminal_(*session.terminal),
        table_(table),
        files_(files),
        areas_(areas),
        emails_(emails),
        bar_(terminal_, table.TotalDownload),
        base_count_(CountMessageBases(session.message_bases)),
        base_sweep_(session.message_bases),
        threading_(threading) {}

  bool Run();

 private:
  void WriteControl();
  // Gives the workers the next stretch that has a bundled message, planning
  // bases as needed; false when there is none left to give.
  bool GiveStretch(StretchWork& work);
  // Plans the next base in packet order; false after the last.
  bool PlanNext();
  void PlanPrivateMail(PlannedBase& planned);
  void PlanBase(PlannedBase& planned);
  // Opens the base's two files to count its headers and take their native
  // paths; false when either will not open.
  bool OpenFiles(const MsgBaseFiles& files, PlannedBase& planned);
  void Begin(PlannedBase& base);
  // Puts the stretch's messages into the packet; false when the caller
  // aborted (the messages before the abort are in).
  bool WriteStretch(PlannedBase& base, QwkStretch& stretch);
  bool AreaTakesPart(uint32_t area) const {
    if (!table_.ValidArea(area)) return false;
    const ScanAreaEntry& entry = table_.Entry(area);
    return entry.Has(kInScan) && !entry.Has(kSkipped);
  }

  Session& session_;
  Terminal& terminal_;
  ScanTable& table_;
  QwkFiles& files_;
  WrittenAreaList& areas_;
  WrittenEmailList& emails_;
  BundleProgressBar bar_;
  const uint64_t base_count_;
  RecordSweep base_sweep_;  // MBASES.DAT, read a block at a time
  const Threading threading_;
  std::deque<PlannedBase> planned_;
  bool private_planned_ = false;
  uint64_t next_record_ = 0;
  std::set<uint16_t> indexed_;  // conferences whose .NDX this packet has made
  uint32_t written_ = 0;
};

bool QwkWriter::Run() {
  terminal_.SuspendIdle();
  files_.messages.PutBlock(QwkProducerBlock());
  StartWrittenAreaList(table_, &areas_);
  WriteControl();
  bar_.Show();

  files_.messages.SetThreading(threading_);
  const size_t threads = WorkerThreads(kStretchThreads, threading_);
  StretchWork work(threads, 2 * threads + 2, BundleQwkStretch);
  for (;;) {
    while (!work.Full() && GiveStretch(work)) {
    }
    if (planned_.empty()) break;
    PlannedBase& base = planned_.front();
    Begin(base);
    if (base.stretches_given > 0) {
      // The stretch at the front of the work is this base's next.
      QwkStretch& stretch = work.Front();
      const bool go_on = base.ended || WriteStretch(base, stretch);
      if (stretch.headers_ended) base.ended = true;
      work.PopFront();
      --base.stretches_given;
      if (!go_on) {
        if (base.index.is_open()) base.index.Close();
        terminal_.ResumeIdle();
        return false;
      }
      continue;
    }
    if (!base.fully_given) continue;  // more of it to give
    if (base.index.is_open()) base.index.Close();
    bar_.Advance(written_);
    planned_.pop_front();
  }

  bar_.Fill();
  files_.messages.Flush();
  terminal_.ResumeIdle();
  return true;
}

void QwkWriter::WriteControl() {
  const std::string text = QwkControlText(QwkControlOf(session_));
  CheckDos(files_.control.WriteAt(0, text.data(), text.size()));
}

bool QwkWriter::GiveStretch(StretchWork& work) {
  for (;;) {
    if (planned_.empty() || planned_.back().fully_given) {
      if (planned_.size() >= kPlannedAhead || !PlanNext()) return false;
      continue;
    }
    PlannedBase& base = planned_.back();
    if (base.next_first >= base.count) {
      base.fully_given = true;
      continue;
    }
    QwkStretchJob& job = work.NextJob();
    const uint32_t first = base.next_first;
    const uint32_t count = std::min(kQwkStretchHeaders, base.count - first);
    base.next_first += count;
    table_.ReadBlock(base.area, first, count, &job.selection);
    if (std::none_of(job.selection.begin(), job.selection.end(),
                     [](char c) { return IsBundled(static_cast<uint8_t>(c)); }))
      continue;
    job.header_path = base.files.header_path;
    job.text_path = base.files.text_path;
    job.status = base.files.status;
    job.first_number = base.files.first_number;
    job.conference = base.files.conference;
    job.first = first;
    work.Submit();
    ++base.stretches_given;
    return true;
  }
}

bool QwkWriter::PlanNext() {
  if (!private_planned_) {
    private_planned_ = true;
    PlanPrivateMail(planned_.emplace_back());
    return true;
  }
  while (next_record_ < base_count_) {
    const uint32_t r = static_cast<uint32_t>(next_record_++);
    if (!AreaTakesPart(AreaOfBaseRecord(r))) continue;
    PlannedBase& planned = planned_.emplace_back();
    planned.record = r;
    PlanBase(planned);
    return true;
  }
  return false;
}

void QwkWriter::PlanPrivateMail(PlannedBase& planned) {
  planned.private_mail = true;
  planned.area = kPrivateMailArea;
  planned.fully_given = true;
  if (!AreaTakesPart(kPrivateMailArea) || !PrivateAreaWanted(session_, false)) return;
  if (!OpenFiles(FilesOfEmail(session_.host_config), planned)) {
    planned.error = true;
    return;
  }
  planned.takes_part = true;
  planned.fully_given = false;
  planned.files.status = QwkHeaderRec::kPrivateMail;
  planned.files.first_number = 2;
  planned.files.conference = 0;
}

void QwkWriter::PlanBase(PlannedBase& planned) {
  planned.area = AreaOfBaseRecord(planned.record);
  planned.fully_given = true;
  MsgBaseRec base = session_.message_bases.NewRecord();
  ReadMessageBase(base_sweep_, planned.record, &base);
  // CanRead refreshes TimeLeftToday for the access test.
  if (!session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber)) || !session_.CanRead(base))
    return;
  // A base the scan chose nothing from is passed over before its files are
  // touched.
  HostScanRec scan;
  if (table_.Entry(planned.area).DownloadCount == 0 ||
      ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                         &scan) != 0 ||
      !OpenFiles(FilesOfBase(session_.host_config, base), planned) || planned.count == 0)
    return;
  planned.takes_part = true;
  planned.fully_given = false;
  planned.files.status = QwkHeaderRec::kBaseMessage;
  planned.files.first_number = 1;
  planned.files.conference = base.Get(MsgBaseRec::BaseNumber);
}

bool QwkWriter::OpenFiles(const MsgBaseFiles& files, PlannedBase& planned) {
  // Found here, not opened: the stretches open and read them, and a header
  // file cut shorter since the scan ends the base early.
  if (platform::FindRegularFile(session_.drives, files.header_file, &planned.files.header_path) !=
          0 ||
      platform::FindRegularFile(session_.drives, files.text_file, &planned.files.text_path) != 0)
    return false;
  // As far as the scan's selection bytes reach.
  planned.count = table_.Entry(planned.area).MessageCount;
  return true;
}

void QwkWriter::Begin(PlannedBase& base) {
  if (base.begun) return;
  base.begun = true;
  if (base.error) terminal_.WritePiped("|12Error");
  if (!base.takes_part) return;
  if (!base.private_mail) base.entry = &areas_.TakeNext(base.record);
  const std::string index = session_.state.NodeWorkDir + QwkIndexName(base.files.conference);
  // Index files are made new, never over what stands in the work directory;
  // a second base of the same number replaces the index this packet made
  // for the first, as it always has.
  if (!indexed_.insert(base.files.conference).second) platform::DeleteFile(session_.drives, index);
  CheckDos(base.index.Create(session_.drives, index));
}

bool QwkWriter::WriteStretch(PlannedBase& base, QwkStretch& stretch) {
  const uint32_t first_block = files_.messages.NextBlock();
  const uint16_t conference = base.files.conference;
  uint32_t end_block = stretch.messages.blocks();
  bool aborted = false;
  for (const QwkStretchMessage& message : stretch.bundled) {
    if (!base.private_mail && ++base.since_key_check >= kKeyCheckInterval) {
      base.since_key_check = 0;
      if (BundlingAbortTyped(session_)) {
        aborted = true;
        end_block = message.block;
        break;
      }
    }
    base.index.Add(first_block + message.block + 1, conference);
    if (base.private_mail) {
      if ((message.selection & kIsPersonal) != 0) emails_.push_back(uint64_t{message.index} + 1);
    } else {
      base.entry->Written = 1;
      base.entry->LastIndex = message.index;
      base.entry->LastPostedAt = message.posted_at;
    }
    ++written_;
  }
  files_.messages.HandOver(stretch.messages, size_t{end_block} * kQwkBlockSize);
  return !aborted;
}

}  // namespace

bool WriteQwkPacket(Session& session, ScanTable& table, QwkFiles& files, WrittenAreaList& areas,
                    WrittenEmailList& emails, Threading threading) {
  return QwkWriter(session, table, files, areas, emails, threading).Run();
}

}  // namespace ks
