#include "door/bluewave/bw_writer.h"

#include <algorithm>
#include <string>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/host/msg_header_stream.h"
#include "common/platform/directory.h"
#include "door/bluewave/bw_fti.h"
#include "door/bluewave/bw_mix_rec.h"
#include "door/qwk/qwk_progress.h"
#include "door/qwk/text_window.h"
#include "door/scan/scan_access.h"

namespace ks {
namespace {

// Messages written between two looks at the keyboard.
constexpr uint32_t kKeyCheckInterval = 32;

// One area being written.
struct AreaWrite {
  uint32_t area = 0;
  bool private_area = false;
  FtiDateKind date_kind = FtiDateKind::kFormatted;
  WrittenAreaEntry* entry = nullptr;  // bases only
  uint32_t total = 0;
  uint32_t personal = 0;
};

class BlueWaveWriter {
 public:
  BlueWaveWriter(Session& session, ScanTable& table, BlueWaveFiles& files, WrittenAreaList& areas,
                 WrittenEmailList& emails)
      : session_(session),
        terminal_(*session.terminal),
        table_(table),
        files_(files),
        areas_(areas),
        emails_(emails),
        bar_(terminal_, table.TotalDownload) {}

  bool Run();

 private:
  bool TakesPart(uint32_t area) const {
    if (!table_.ValidArea(area)) return false;
    const ScanAreaEntry& entry = table_.Entry(area);
    return entry.Has(kInScan) && !entry.Has(kSkipped);
  }
  void WritePseudoArea(bool netmail);
  // False when the caller aborted.
  bool WriteBase(uint32_t record, const MsgBaseRec& base);
  // Opens both files of an area; false when either is missing.
  bool OpenFiles(const MsgBaseFiles& files);
  // Writes the chosen messages of the open files; false when the caller
  // aborted.
  bool WriteMessages(AreaWrite& write, uint32_t first_number, bool abort_key);
  void WriteMessage(AreaWrite& write, std::string_view header_bytes, uint32_t number);
  void WriteMix(const AreaWrite& write, std::string_view number, uint64_t fti_offset);
  void Flush();

  Session& session_;
  Terminal& terminal_;
  ScanTable& table_;
  BlueWaveFiles& files_;
  WrittenAreaList& areas_;
  WrittenEmailList& emails_;
  BundleProgressBar bar_;
  HeaderStream headers_;
  TextWindow texts_;
  FtiRec fti_;
  std::string selection_;
  uint32_t written_ = 0;
};

bool BlueWaveWriter::Run() {
  terminal_.SuspendIdle();
  StartWrittenAreaList(table_, &areas_);
  bar_.Show();
  if (TakesPart(kPrivateMailArea) && PrivateAreaWanted(session_, false)) WritePseudoArea(false);
  bar_.Advance(written_);
  if (TakesPart(kPrivateNetmailArea) && PrivateAreaWanted(session_, true)) WritePseudoArea(true);
  bar_.Advance(written_);

  const uint64_t count = CountMessageBases(session_.message_bases);
  MsgBaseRec base = session_.message_bases.NewRecord();
  for (uint64_t r = 0; r < count; ++r) {
    const uint32_t record = static_cast<uint32_t>(r);
    if (!TakesPart(AreaOfBaseRecord(record))) continue;
    ReadMessageBase(session_.message_bases, r, &base);
    if (!WriteBase(record, base)) {
      Flush();
      terminal_.ResumeIdle();
      return false;
    }
    bar_.Advance(written_);
  }
  Flush();
  bar_.Fill();
  terminal_.ResumeIdle();
  return true;
}

void BlueWaveWriter::Flush() {
  files_.mix.Finish();
  files_.fti.Finish();
  files_.dat.Finish();
  files_.inf.Finish();
}

bool BlueWaveWriter::OpenFiles(const MsgBaseFiles& files) {
  if (!platform::RegularFileExists(session_.drives, files.header_file) ||
      !platform::RegularFileExists(session_.drives, files.text_file))
    return false;
  return headers_.Open(session_.drives, files.header_file) == 0 &&
         texts_.Open(session_.drives, files.text_file) == 0;
}

void BlueWaveWriter::WritePseudoArea(bool netmail) {
  AreaWrite write;
  write.area = netmail ? kPrivateNetmailArea : kPrivateMailArea;
  write.private_area = true;
  // Private mail is local; netmail carries its network date.
  write.date_kind = netmail ? FtiDateKind::kNetDate : FtiDateKind::kFormatted;
  if (!OpenFiles(FilesOfEmail(session_.host_config))) {
    headers_.Close();
    texts_.Close();
    terminal_.WritePiped("|12Error");
    return;
  }
  const uint64_t fti_offset = files_.fti.size();
  WriteMessages(write, 1, false);
  WriteMix(write, netmail ? "1" : "0", fti_offset);
  headers_.Close();
  texts_.Close();
}

bool BlueWaveWriter::WriteBase(uint32_t record, const MsgBaseRec& base) {
  // CanRead refreshes TimeLeftToday for the access test.
  if (!session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber)) || !session_.CanRead(base))
    return true;
  HostScanRec scan;
  if (ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                         &scan) != 0)
    return true;
  if (!OpenFiles(FilesOfBase(session_.host_config, base))) {
    headers_.Close();
    texts_.Close();
    return true;
  }
  AreaWrite write;
  write.area = AreaOfBaseRecord(record);
  write.date_kind = base.IsNetworked() ? FtiDateKind::kNetDate : FtiDateKind::kFormatted;
  const uint64_t fti_offset = files_.fti.size();
  bool go_on = true;
  if (headers_.count() > 0 && table_.Entry(write.area).DownloadCount != 0) {
    write.entry = &areas_.TakeNext(record);
    go_on = WriteMessages(write, 0, true);
  }
  WriteMix(write, std::to_string(uint32_t{base.Get(MsgBaseRec::BaseNumber)} + 1), fti_offset);
  headers_.Close();
  texts_.Close();
  return go_on;
}

bool BlueWaveWriter::WriteMessages(AreaWrite& write, uint32_t first_number, bool abort_key) {
  // Headers only as far as both the scan's selection bytes and the header
  // file reach.
  const uint32_t count = std::min(table_.Entry(write.area).MessageCount, headers_.count());
  uint32_t since_key_check = kKeyCheckInterval;
  std::string_view header;
  for (uint32_t i = 0; i < count && headers_.Next(&header); ++i) {
    const uint32_t in_block = i % HeaderStream::kBlockRecords;
    if (in_block == 0)
      table_.ReadBlock(write.area, i, std::min(HeaderStream::kBlockRecords, count - i),
                       &selection_);
    const uint8_t selection = static_cast<uint8_t>(selection_[in_block]);
    if (!IsBundled(selection)) continue;
    if (abort_key && ++since_key_check >= kKeyCheckInterval) {
      since_key_check = 0;
      if (BundlingAbortTyped(session_)) return false;
    }
    WriteMessage(write, header, first_number + i);
    if ((selection & kIsPersonal) != 0) {
      ++write.personal;
      if (write.private_area) emails_.push_back(uint64_t{i} + 1);
    }
    if (write.entry) {
      write.entry->Written = 1;
      write.entry->LastIndex = i;
      write.entry->LastPostedAt = HeaderBytes(header).PostedAt();
    }
  }
  return true;
}

void BlueWaveWriter::WriteMessage(AreaWrite& write, std::string_view header_bytes,
                                  uint32_t number) {
  const HeaderBytes header(header_bytes);
  FtiRec& rec = fti_;
  FillFtiRec(header, write.date_kind, &rec);
  rec.Set(FtiRec::MsgNumber, static_cast<uint16_t>(number));
  rec.Set(FtiRec::TextOffset, static_cast<int32_t>(files_.dat.size()));
  std::string_view text;
  // A text that cannot be read goes in as none.
  if (texts_.Read(header.TextStart(), header.TextLength(), &text) != 0) text = {};
  const size_t length = PacketText(text, files_.dat.Extend(text.size()));
  files_.dat.Unextend(text.size() - length);
  files_.dat.Appended();
  rec.Set(FtiRec::FtiTextLength, static_cast<int32_t>(length));
  files_.fti.Append(rec);
  ++write.total;
  ++written_;
}

void BlueWaveWriter::WriteMix(const AreaWrite& write, std::string_view number,
                              uint64_t fti_offset) {
  MixRec mix;
  mix.Set(MixRec::AreaNumber, number);
  mix.Set(MixRec::TotalMessages, static_cast<uint16_t>(std::min<uint32_t>(write.total, 0xFFFF)));
  mix.Set(MixRec::PersonalMessages,
          static_cast<uint16_t>(std::min<uint32_t>(write.personal, 0xFFFF)));
  mix.Set(MixRec::FtiOffset, static_cast<int32_t>(fti_offset));
  files_.mix.Append(mix);
}

}  // namespace

bool BundleBlueWave(Session& session, ScanTable& table, BlueWaveFiles& files,
                    WrittenAreaList& areas, WrittenEmailList& emails) {
  return BlueWaveWriter(session, table, files, areas, emails).Run();
}

}  // namespace ks
