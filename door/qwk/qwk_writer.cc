#include "door/qwk/qwk_writer.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_files.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/text.h"
#include "door/qwk/qwk_control.h"
#include "door/qwk/qwk_index.h"
#include "door/qwk/qwk_progress.h"
#include "door/qwk/text_window.h"
#include "door/scan/header_bytes.h"
#include "door/scan/header_stream.h"
#include "door/scan/scan_access.h"

namespace ks {
namespace {

// Selection bytes read from the scan table file at once.
constexpr uint32_t kSelectionPiece = 1 << 16;
// Messages written between two looks at the keyboard.
constexpr uint32_t kKeyCheckInterval = 32;

// One area's selection bytes, read from the scan table file piece by piece.
class SelectionReader {
 public:
  SelectionReader(ScanTable& table, uint32_t area) : table_(table), area_(area) {}
  uint32_t count() const { return table_.Entry(area_).MessageCount; }
  uint8_t At(uint32_t i) {
    if (i < first_ || i >= first_ + bytes_.size()) {
      first_ = i;
      table_.ReadBlock(area_, i, kSelectionPiece, &bytes_);
    }
    return static_cast<uint8_t>(bytes_[i - first_]);
  }

 private:
  ScanTable& table_;
  uint32_t area_;
  std::string bytes_;
  uint32_t first_ = 0;
};

// The header and text files of a base (or of the e-mail base), open.
struct OpenBase {
  HeaderStream headers;
  TextWindow texts;

  bool Open(const platform::DriveMap& drives, const MsgBaseFiles& files) {
    return headers.Open(drives, files.header_file) == 0 && texts.Open(drives, files.text_file) == 0;
  }
  void Close() {
    headers.Close();
    texts.Close();
  }
};

class QwkWriter {
 public:
  QwkWriter(Session& session, ScanTable& table, QwkFiles& files, WrittenAreaList& areas,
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
  void WriteControl();
  void WritePrivateMail();
  // False when the caller aborted.
  bool WriteBase(uint32_t r, const MsgBaseRec& base);
  bool WriteOpenBase(uint32_t r, const MsgBaseRec& base, OpenBase& files);
  bool AbortKeyTyped();
  void WriteMessage(OpenBase& base, const HeaderBytes& header, char status, uint32_t number,
                    uint16_t conference, QwkIndexFile& index);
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
  QwkHeaderBuilder headers_;
  // The files of the base being written; one for all, so that its buffers
  // are allocated once.
  OpenBase open_;
  uint32_t written_ = 0;
};

bool QwkWriter::Run() {
  terminal_.SuspendIdle();
  files_.messages.PutBlock(QwkProducerBlock());
  StartWrittenAreaList(table_, &areas_);
  WriteControl();
  bar_.Show();

  if (AreaTakesPart(kPrivateMailArea) && PrivateAreaWanted(session_, false)) WritePrivateMail();
  bar_.Advance(written_);

  const uint64_t count = CountMessageBases(session_.message_bases);
  MsgBaseRec base;
  for (uint64_t r = 0; r < count; ++r) {
    const uint32_t area = AreaOfBaseRecord(static_cast<uint32_t>(r));
    if (!AreaTakesPart(area)) continue;
    ReadMessageBase(session_.message_bases, r, &base);
    // CanRead refreshes TimeLeftToday for the access test.
    if (session_.areas.IsSelected(base.Get(MsgBaseRec::BaseNumber)) && session_.CanRead(base)) {
      HostScanRec scan;
      if (ReadHostScanRecord(session_.drives, session_.host_config, base, session_.state.UserNumber,
                             &scan) == 0 &&
          !WriteBase(static_cast<uint32_t>(r), base)) {
        terminal_.ResumeIdle();
        return false;
      }
    }
    bar_.Advance(written_);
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

void QwkWriter::WritePrivateMail() {
  OpenBase& email = open_;
  if (!email.Open(session_.drives, FilesOfEmail(session_.host_config))) {
    email.Close();
    terminal_.WritePiped("|12Error");
    return;
  }
  SelectionReader selection(table_, kPrivateMailArea);
  QwkIndexFile index;
  CheckDos(index.Create(session_.drives, session_.state.NodeWorkDir + QwkIndexName(0)));
  const uint32_t count = std::min(selection.count(), email.headers.count());
  std::string_view bytes;
  for (uint32_t i = 0; i < count && email.headers.Next(&bytes); ++i) {
    const uint8_t bits = selection.At(i);
    if (!IsBundled(bits)) continue;
    const HeaderBytes header(bytes);
    if ((bits & kIsPersonal) != 0) emails_.push_back(uint64_t{i} + 1);
    WriteMessage(email, header, QwkHeaderRec::kPrivateMail, i + 2, 0, index);
    ++written_;
  }
  index.Close();
  email.Close();
}

bool QwkWriter::WriteBase(uint32_t r, const MsgBaseRec& base) {
  const bool done = !open_.Open(session_.drives, FilesOfBase(session_.host_config, base)) ||
                    WriteOpenBase(r, base, open_);
  open_.Close();
  return done;
}

bool QwkWriter::WriteOpenBase(uint32_t r, const MsgBaseRec& base, OpenBase& files) {
  const uint32_t area = AreaOfBaseRecord(r);
  if (files.headers.count() == 0 || table_.Entry(area).DownloadCount == 0) return true;

  SelectionReader selection(table_, area);
  WrittenAreaEntry& entry = areas_.TakeNext(r);
  const uint16_t conference = base.Get(MsgBaseRec::BaseNumber);
  QwkIndexFile index;
  CheckDos(index.Create(session_.drives, session_.state.NodeWorkDir + QwkIndexName(conference)));
  const uint32_t count = std::min(selection.count(), files.headers.count());
  uint32_t since_key_check = kKeyCheckInterval;
  std::string_view bytes;
  for (uint32_t i = 0; i < count && files.headers.Next(&bytes); ++i) {
    if (!IsBundled(selection.At(i))) continue;
    if (++since_key_check >= kKeyCheckInterval) {
      since_key_check = 0;
      if (AbortKeyTyped()) {
        index.Close();
        return false;
      }
    }
    const HeaderBytes header(bytes);
    entry.Written = 1;
    entry.LastIndex = i;
    entry.LastPostedAt = header.PostedAt();
    WriteMessage(files, header, QwkHeaderRec::kBaseMessage, i + 1, conference, index);
    ++written_;
  }
  index.Close();
  return true;
}

bool QwkWriter::AbortKeyTyped() {
  if (!terminal_.KeyWaiting()) return false;
  if (terminal_.GetKey() != ' ') return false;  // other keys are thrown away
  terminal_.WritePiped("\r\n\r\n|12Aborted.\r\n");
  session_.Log('#', " Bundling aborted!");
  DelayMs(session_.clock, 1500);
  return true;
}

void QwkWriter::WriteMessage(OpenBase& base, const HeaderBytes& header, char status,
                             uint32_t number, uint16_t conference, QwkIndexFile& index) {
  const uint32_t block = files_.messages.BeginMessage();
  index.Add(block + 1, conference);
  std::string_view text;
  CheckDos(base.texts.Read(header.TextStart(), header.TextLength(), &text));
  files_.messages.AddStoredText(text);
  files_.messages.EndMessage(&headers_.Build(header, status, number, conference));
}

}  // namespace

bool WriteQwkPacket(Session& session, ScanTable& table, QwkFiles& files, WrittenAreaList& areas,
                    WrittenEmailList& emails) {
  return QwkWriter(session, table, files, areas, emails).Run();
}

}  // namespace ks
