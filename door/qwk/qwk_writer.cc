#include "door/qwk/qwk_writer.h"

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <string_view>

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

using OpeningWork = OrderedWork<QwkOpeningJob, QwkOpening, QwkStretchScratch>;
using StretchWork = OrderedWork<QwkStretchJob, QwkStretch, QwkStretchScratch>;

// Threads opening bases and making stretches besides the writer's own.
constexpr size_t kStretchThreads = kWorkersPerKind;

// The e-mail base or one base record, in packet order, planned ahead of its
// writing. A base that may take part is opened on a worker with its first
// stretch (OpenQwkBase); the stretches after it are given once the opening
// is done, while the bases before it are written.
struct PlannedBase {
  bool private_mail = false;
  uint32_t record = 0;           // in MBASES.DAT
  uint32_t area = 0;             // in the scan table
  bool opening_given = false;    // its files are being opened
  bool opened = false;           // and what the opening found is taken
  bool error = false;            // the e-mail base would not open: "Error"
  bool takes_part = false;       // has an index file (and, a base, a written-area entry)
  bool replaces_index = false;   // of a conference whose index this packet made before
  QwkStretchJob files;           // paths, status, numbering; the stretch fields unset
  uint32_t count = 0;            // headers to go through
  uint32_t next_first = 0;       // first header of the next stretch to give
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
  // Plans the next base in packet order, giving its opening to the workers
  // when it may take part; false after the last or when enough are planned.
  bool PlanNext(OpeningWork& openings);
  void PlanPrivateMail(PlannedBase& planned, OpeningWork& openings);
  void PlanBase(PlannedBase& planned, OpeningWork& openings);
  // Gives the opening of the base's files with its first stretch.
  void GiveOpening(PlannedBase& planned, const MsgBaseFiles& files, bool scan_record,
                   const MsgBaseRec* base, OpeningWork& openings);
  // Gives the workers the stretches after the first of the bases planned,
  // in order, as far as there is room: those of a large base while the
  // bases before it are written.
  void GiveStretches(OpeningWork& openings, StretchWork& stretches);
  // Gives the next stretch after the first of the base that has a bundled
  // message; false when there is none left.
  bool GiveStretch(PlannedBase& base, StretchWork& work);
  static bool MoreToGive(const PlannedBase& base) {
    return base.opened && base.takes_part && !base.ended && base.next_first < base.count;
  }
  // What the base's opening found.
  void TakeOpening(PlannedBase& base, const QwkOpening& opening);
  // Begins the base: "Error", or its index file and entry.
  void Begin(PlannedBase& base, QwkOpening* opening);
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
  std::set<uint16_t> indexed_;  // conferences whose .NDX this packet makes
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
  OpeningWork openings(threads, 2 * threads + 2, OpenQwkBase);
  StretchWork stretches(threads, 2 * threads + 2, BundleQwkStretch);
  for (;;) {
    while (!openings.Full() && PlanNext(openings)) {
    }
    if (planned_.empty()) break;
    GiveStretches(openings, stretches);
    PlannedBase& base = planned_.front();
    bool go_on = true;
    if (!base.begun) {
      base.begun = true;
      if (!base.opening_given) {
        Begin(base, nullptr);
      } else {
        QwkOpening& opening = openings.Front();
        if (!base.opened) TakeOpening(base, opening);
        Begin(base, &opening);
        if (base.takes_part) go_on = WriteStretch(base, opening.first);
        openings.PopFront();
      }
    } else {
      if (base.stretches_given > 0) {
        // The stretch at the front of the work is this base's next.
        QwkStretch& stretch = stretches.Front();
        go_on = base.ended || WriteStretch(base, stretch);
        if (stretch.headers_ended) base.ended = true;
        stretches.PopFront();
        --base.stretches_given;
      } else if (!MoreToGive(base)) {
        if (base.index.is_open()) base.index.Close();
        bar_.Advance(written_);
        planned_.pop_front();
      }
    }
    if (!go_on) {
      if (base.index.is_open()) base.index.Close();
      terminal_.ResumeIdle();
      return false;
    }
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

bool QwkWriter::PlanNext(OpeningWork& openings) {
  if (planned_.size() >= kPlannedAhead) return false;
  if (!private_planned_) {
    private_planned_ = true;
    PlanPrivateMail(planned_.emplace_back(), openings);
    return true;
  }
  while (next_record_ < base_count_) {
    const uint32_t r = static_cast<uint32_t>(next_record_++);
    if (!AreaTakesPart(AreaOfBaseRecord(r))) continue;
    PlannedBase& planned = planned_.emplace_back();
    planned.record = r;
    PlanBase(planned, openings);
    return true;
  }
  return false;
}

void QwkWriter::PlanPrivateMail(PlannedBase& planned, OpeningWork& openings) {
  planned.private_mail = true;
  planned.area = kPrivateMailArea;
  if (!AreaTakesPart(kPrivateMailArea) || !PrivateAreaWanted(session_, false)) return;
  planned.files.status = QwkHeaderRec::kPrivateMail;
  planned.files.first_number = 2;
  planned.files.conference = 0;
  GiveOpening(planned, FilesOfEmail(session_.host_config), false, nullptr, openings);
}

void QwkWriter::PlanBase(PlannedBase& planned, OpeningWork& openings) {
  planned.area = AreaOfBaseRecord(planned.record);
  MsgBaseRec base = session_.message_bases.NewRecord();
  ReadMessageBase(base_sweep_, planned.record, &base);
  // CanRead refreshes TimeLeftToday for the access test. A base the scan
  // chose nothing from is passed over before its files are touched.
  if (!session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber)) || !session_.CanRead(base) ||
      table_.Entry(planned.area).DownloadCount == 0 || table_.Entry(planned.area).MessageCount == 0)
    return;
  planned.files.status = QwkHeaderRec::kBaseMessage;
  planned.files.first_number = 1;
  planned.files.conference = base.Get(MsgBaseRec::BaseNumber);
  GiveOpening(planned, FilesOfBase(session_.host_config, base), true, &base, openings);
}

void QwkWriter::GiveOpening(PlannedBase& planned, const MsgBaseFiles& files, bool scan_record,
                            const MsgBaseRec* base, OpeningWork& openings) {
  // As far as the scan's selection bytes reach; a header file cut shorter
  // since the scan ends the base early.
  planned.count = table_.Entry(planned.area).MessageCount;
  QwkOpeningJob& job = openings.NextJob();
  job.drives = &session_.drives;
  job.config = &session_.host_config;
  job.scan_record = scan_record;
  if (base != nullptr) job.base = *base;
  job.user_number = session_.state.UserNumber;
  job.files = files;
  QwkStretchJob& first = job.first;
  first.status = planned.files.status;
  first.first_number = planned.files.first_number;
  first.conference = planned.files.conference;
  first.first = 0;
  // The first base of a conference has its index made by the opening; a
  // later one replaces it in turn (Begin).
  planned.replaces_index = !indexed_.insert(planned.files.conference).second;
  job.index_name = planned.replaces_index
                       ? std::string()
                       : session_.state.NodeWorkDir + QwkIndexName(planned.files.conference);
  planned.next_first = std::min(kQwkStretchHeaders, planned.count);
  table_.ReadBlock(planned.area, 0, planned.next_first, &first.selection);
  openings.Submit();
  planned.opening_given = true;
}

void QwkWriter::GiveStretches(OpeningWork& openings, StretchWork& stretches) {
  GiveStretchesInOrder(
      planned_, openings, stretches, [](const PlannedBase& base) { return base.opening_given; },
      [this](PlannedBase& base, const QwkOpening& opening) { TakeOpening(base, opening); },
      [this, &stretches](PlannedBase& base) { return GiveStretch(base, stretches); }, MoreToGive);
}

void QwkWriter::TakeOpening(PlannedBase& base, const QwkOpening& opening) {
  base.opened = true;
  base.takes_part = !opening.failed;
  base.error = opening.failed && base.private_mail;  // a base that will not open is left out
  base.files.header_path = opening.header_path;
  base.files.text_path = opening.text_path;
  base.ended = opening.first.headers_ended;
}

bool QwkWriter::GiveStretch(PlannedBase& base, StretchWork& work) {
  if (!MoreToGive(base)) return false;
  QwkStretchJob& job = work.NextJob();
  if (!table_.NextBundledStretch(base.area, base.count, kQwkStretchHeaders, &base.next_first,
                                 &job.first, &job.selection))
    return false;
  job.header_path = base.files.header_path;
  job.text_path = base.files.text_path;
  job.status = base.files.status;
  job.first_number = base.files.first_number;
  job.conference = base.files.conference;
  work.Submit();
  ++base.stretches_given;
  return true;
}

void QwkWriter::Begin(PlannedBase& base, QwkOpening* opening) {
  if (base.error) terminal_.WritePiped("|12Error");
  if (!base.takes_part) return;
  if (!base.private_mail) base.entry = &areas_.TakeNext(base.record);
  // Index files are made new, never over what stands in the work directory;
  // a second base of the same number replaces the index this packet made
  // for the first, as it always has.
  if (!base.replaces_index) {
    CheckDos(opening->index_error);
    base.index = std::move(opening->index);
    return;
  }
  const std::string index = session_.state.NodeWorkDir + QwkIndexName(base.files.conference);
  platform::DeleteFile(session_.drives, index);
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
