#include "door/bluewave/bw_writer.h"

#include <algorithm>
#include <deque>
#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/platform/directory.h"
#include "common/util/record_sweep.h"
#include "door/bluewave/bw_mix_rec.h"
#include "door/bluewave/bw_stretch.h"
#include "door/qwk/qwk_progress.h"
#include "door/scan/scan_access.h"

namespace ks {
namespace {

// Messages written between two looks at the keyboard.
constexpr uint32_t kKeyCheckInterval = 32;
// Areas planned ahead of the one being written, at most.
constexpr size_t kPlannedAhead = 64;
// Threads making stretches besides the writer's own.
constexpr size_t kStretchThreads = kWorkersPerKind;

using StretchWork = OrderedWork<BwStretchJob, BwStretch, BwStretchScratch>;

// One step of the bundling, in packet order: Private Mail, Private Netmail,
// then each base that takes part, planned ahead of its writing. Each is a
// step of the progress bar, whether or not it goes into the packet.
struct PlannedArea {
  uint32_t area = 0;
  bool private_area = false;
  uint32_t record = 0;     // a base's record in MBASES.DAT
  bool error = false;      // the e-mail base's files are missing: "|12Error"
  bool written = false;    // its files exist: it gets a MixRec
  bool has_entry = false;  // a base with chosen messages: a WrittenAreaList entry
  std::string number;      // the MixRec's AreaNumber
  BwStretchJob files;      // paths, date kind, numbering; the stretch fields unset
  uint32_t count = 0;      // headers to go through
  uint32_t next_first = 0;
  bool fully_given = true;
  uint32_t stretches_given = 0;  // and not taken back yet
  // Writing:
  bool begun = false;
  bool ended = false;  // its headers ended early: the stretches after are dropped
  uint32_t since_key_check = kKeyCheckInterval;
  uint64_t fti_offset = 0;
  uint32_t total = 0;
  uint32_t personal = 0;
  WrittenAreaEntry* entry = nullptr;
};

class BlueWaveWriter {
 public:
  BlueWaveWriter(Session& session, ScanTable& table, BlueWaveFiles& files, WrittenAreaList& areas,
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
  bool TakesPart(uint32_t area) const {
    if (!table_.ValidArea(area)) return false;
    const ScanAreaEntry& entry = table_.Entry(area);
    return entry.Has(kInScan) && !entry.Has(kSkipped);
  }
  // Gives the workers the next stretch that has a bundled message, planning
  // areas as needed; false when there is none left to give.
  bool GiveStretch(StretchWork& work);
  // Plans the next area in packet order; false after the last.
  bool PlanNext();
  void PlanPseudoArea(PlannedArea& planned, bool netmail);
  void PlanBase(PlannedArea& planned);
  // Opens the area's two files to count its headers and take their native
  // paths; false when either is missing or will not open.
  bool OpenFiles(const MsgBaseFiles& files, PlannedArea& planned);
  void Begin(PlannedArea& area);
  // Puts the stretch's messages into the packet; false when the caller
  // aborted (the messages before the abort are in).
  bool WriteStretch(PlannedArea& area, BwStretch& stretch);
  void End(const PlannedArea& area);
  void Finish();

  Session& session_;
  Terminal& terminal_;
  ScanTable& table_;
  BlueWaveFiles& files_;
  WrittenAreaList& areas_;
  WrittenEmailList& emails_;
  BundleProgressBar bar_;
  const uint64_t base_count_;
  RecordSweep base_sweep_;  // MBASES.DAT, read a block at a time
  const Threading threading_;
  std::deque<PlannedArea> planned_;
  int pseudo_planned_ = 0;
  uint64_t next_record_ = 0;
  uint32_t written_ = 0;
};

bool BlueWaveWriter::Run() {
  terminal_.SuspendIdle();
  StartWrittenAreaList(table_, &areas_);
  bar_.Show();
  files_.fti.SetThreading(threading_);
  files_.dat.SetThreading(threading_);

  const size_t threads = WorkerThreads(kStretchThreads, threading_);
  StretchWork work(threads, 2 * threads + 2, BundleBwStretch);
  for (;;) {
    while (!work.Full() && GiveStretch(work)) {
    }
    if (planned_.empty()) break;
    PlannedArea& area = planned_.front();
    Begin(area);
    if (area.stretches_given > 0) {
      // The stretch at the front of the work is this area's next.
      BwStretch& stretch = work.Front();
      const bool go_on = area.ended || WriteStretch(area, stretch);
      if (stretch.headers_ended) area.ended = true;
      work.PopFront();
      --area.stretches_given;
      if (!go_on) {
        End(area);
        Finish();
        terminal_.ResumeIdle();
        return false;
      }
      continue;
    }
    if (!area.fully_given) continue;  // more of it to give
    End(area);
    bar_.Advance(written_);
    planned_.pop_front();
  }
  Finish();
  bar_.Fill();
  terminal_.ResumeIdle();
  return true;
}

void BlueWaveWriter::Finish() {
  files_.mix.Finish();
  files_.fti.Finish();
  files_.dat.Finish();
  files_.inf.Finish();
}

bool BlueWaveWriter::GiveStretch(StretchWork& work) {
  for (;;) {
    if (planned_.empty() || planned_.back().fully_given) {
      if (planned_.size() >= kPlannedAhead || !PlanNext()) return false;
      continue;
    }
    PlannedArea& area = planned_.back();
    BwStretchJob& job = work.NextJob();
    if (!table_.NextBundledStretch(area.area, area.count, kBwStretchHeaders, &area.next_first,
                                   &job.first, &job.selection)) {
      area.fully_given = true;
      continue;
    }
    job.header_path = area.files.header_path;
    job.text_path = area.files.text_path;
    job.date_kind = area.files.date_kind;
    job.first_number = area.files.first_number;
    work.Submit();
    ++area.stretches_given;
    return true;
  }
}

bool BlueWaveWriter::PlanNext() {
  if (pseudo_planned_ < 2) {
    PlanPseudoArea(planned_.emplace_back(), pseudo_planned_++ == 1);
    return true;
  }
  while (next_record_ < base_count_) {
    const uint32_t r = static_cast<uint32_t>(next_record_++);
    if (!TakesPart(AreaOfBaseRecord(r))) continue;
    PlannedArea& planned = planned_.emplace_back();
    planned.record = r;
    PlanBase(planned);
    return true;
  }
  return false;
}

void BlueWaveWriter::PlanPseudoArea(PlannedArea& planned, bool netmail) {
  planned.area = netmail ? kPrivateNetmailArea : kPrivateMailArea;
  planned.private_area = true;
  planned.number.assign(1, netmail ? '1' : '0');
  if (!TakesPart(planned.area) || !PrivateAreaWanted(session_, netmail)) return;
  if (!OpenFiles(FilesOfEmail(session_.host_config), planned)) {
    planned.error = true;
    return;
  }
  planned.written = true;
  planned.fully_given = false;
  // Private mail is local; netmail carries its network date.
  planned.files.date_kind = netmail ? FtiDateKind::kNetDate : FtiDateKind::kFormatted;
  planned.files.first_number = 1;
}

void BlueWaveWriter::PlanBase(PlannedArea& planned) {
  planned.area = AreaOfBaseRecord(planned.record);
  MsgBaseRec base = session_.message_bases.NewRecord();
  ReadMessageBase(base_sweep_, planned.record, &base);
  // CanRead refreshes TimeLeftToday for the access test.
  if (!session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber)) || !session_.CanRead(base))
    return;
  HostScanRec scan;
  if (ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                         &scan) != 0 ||
      !OpenFiles(FilesOfBase(session_.host_config, base), planned))
    return;
  planned.written = true;
  planned.number = std::to_string(uint32_t{base.Get(MsgBaseRec::BaseNumber)} + 1);
  if (planned.count == 0 || table_.Entry(planned.area).DownloadCount == 0) return;
  planned.has_entry = true;
  planned.fully_given = false;
  planned.files.date_kind = base.IsNetworked() ? FtiDateKind::kNetDate : FtiDateKind::kFormatted;
  planned.files.first_number = 0;
}

bool BlueWaveWriter::OpenFiles(const MsgBaseFiles& files, PlannedArea& planned) {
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

void BlueWaveWriter::Begin(PlannedArea& area) {
  if (area.begun) return;
  area.begun = true;
  if (area.error) terminal_.WritePiped("|12Error");
  area.fti_offset = files_.fti.size();
  if (area.has_entry) area.entry = &areas_.TakeNext(area.record);
}

bool BlueWaveWriter::WriteStretch(PlannedArea& area, BwStretch& stretch) {
  // The stretch's texts go into the .DAT whole, as far as the messages
  // written reach.
  const uint64_t texts_at = files_.dat.size();
  size_t texts_end = 0;
  bool aborted = false;
  for (size_t m = 0; m < stretch.bundled.size(); ++m) {
    const BwStretchMessage& message = stretch.bundled[m];
    if (!area.private_area && ++area.since_key_check >= kKeyCheckInterval) {
      area.since_key_check = 0;
      if (BundlingAbortTyped(session_)) {
        aborted = true;
        break;
      }
    }
    FtiRec& rec = stretch.records[m];
    rec.Set(FtiRec::TextOffset, static_cast<int32_t>(texts_at + message.text_start));
    rec.Set(FtiRec::FtiTextLength, static_cast<int32_t>(message.text_length));
    files_.fti.Append(rec);
    texts_end = message.text_start + message.text_length;
    ++area.total;
    if ((message.selection & kIsPersonal) != 0) {
      ++area.personal;
      if (area.private_area) emails_.push_back(uint64_t{message.index} + 1);
    }
    if (area.entry) {
      area.entry->Written = 1;
      area.entry->LastIndex = message.index;
      area.entry->LastPostedAt = message.posted_at;
    }
    ++written_;
  }
  files_.dat.HandOver(&stretch.texts, texts_end);
  return !aborted;
}

void BlueWaveWriter::End(const PlannedArea& area) {
  if (!area.written) return;
  MixRec mix;
  mix.Set(MixRec::AreaNumber, area.number);
  mix.Set(MixRec::TotalMessages, static_cast<uint16_t>(std::min<uint32_t>(area.total, 0xFFFF)));
  mix.Set(MixRec::PersonalMessages,
          static_cast<uint16_t>(std::min<uint32_t>(area.personal, 0xFFFF)));
  mix.Set(MixRec::FtiOffset, static_cast<int32_t>(area.fti_offset));
  files_.mix.Append(mix);
}

}  // namespace

bool BundleBlueWave(Session& session, ScanTable& table, BlueWaveFiles& files,
                    WrittenAreaList& areas, WrittenEmailList& emails, Threading threading) {
  return BlueWaveWriter(session, table, files, areas, emails, threading).Run();
}

}  // namespace ks
