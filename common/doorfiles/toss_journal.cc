#include "common/doorfiles/toss_journal.h"

#include <vector>

#include "common/platform/directory.h"
#include "common/util/crc32.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "common/util/text.h"

namespace ks {

namespace {

constexpr std::string_view kJournalStem = "TOSSJNL.";

// "TOSSJNL." and a decimal number, in any case.
bool IsJournalName(std::string_view name) {
  if (name.size() <= kJournalStem.size()) return false;
  if (UpperCase(name.substr(0, kJournalStem.size())) != kJournalStem) return false;
  for (char c : name.substr(kJournalStem.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// True when a header equal to the journal's, but for what the append fills
// in, stands in its header file from the recorded record on.
bool Posted(const platform::DriveMap& drives, const TossJournalRec& journal) {
  RecordFile headers(MsgHeaderRec::kSize);
  const int error =
      headers.Open(drives, journal.Get(TossJournalRec::HeaderFile), platform::OpenMode::kRead);
  if (error == 2 || error == 3) return false;  // no base file: nothing was posted into it
  CheckDos(error);
  const MsgHeaderRec given =
      WithoutAppendedFields(MsgHeaderRec(journal.Get(TossJournalRec::Header)));
  uint64_t count = 0;
  CheckDos(headers.Count(&count));
  bool found = false;
  MsgHeaderRec written;
  for (uint64_t n = static_cast<uint32_t>(journal.Get(TossJournalRec::FirstRecord));
       n < count && !found; ++n) {
    CheckDos(headers.Read(n, &written));
    found = WithoutAppendedFields(written) == given;
  }
  CheckDos(headers.Close());
  return found;
}

}  // namespace

std::string TossJournalFileName(std::string_view temp_path, int node_number) {
  return std::string(temp_path) + std::string(kJournalStem) + NumberText(node_number);
}

uint32_t TossJournalRec::CheckValue() const {
  return crc32::Update(view().substr(Fingerprint.offset), crc32::kInitial);
}

MsgHeaderRec WithoutAppendedFields(const MsgHeaderRec& header) {
  MsgHeaderRec cleared = header;
  cleared.Set(MsgHeaderRec::TextStart, 0);
  cleared.Set(MsgHeaderRec::TextLength, 0);
  cleared.Set(MsgHeaderRec::NetDateText, "");
  return cleared;
}

TossJournal::TossJournal(const platform::DriveMap& drives, std::string_view temp_path,
                         int node_number)
    : drives_(drives),
      temp_path_(temp_path),
      own_name_(std::string(kJournalStem) + NumberText(node_number)),
      own_path_(TossJournalFileName(temp_path, node_number)) {}

void TossJournal::Open() {
  CheckDos(file_.Open(drives_, own_path_, platform::OpenMode::kOpenAlways));
  CheckDos(lock_.Acquire(file_));
}

int TossJournal::Recover(DupeDatabase& dupes) {
  int recorded = Settle(file_, dupes, true) ? 1 : 0;
  holds_post_ = false;
  // A missing or unreadable directory holds no journal of another node.
  for (const platform::FoundFile& found :
       platform::FindFiles(drives_, temp_path_ + std::string(kJournalStem) + "*")) {
    if (found.size == 0 || !IsJournalName(found.name)) continue;
    if (UpperCase(found.name) == own_name_) continue;
    platform::File journal;
    if (journal.OpenNative(found.native_path, platform::OpenMode::kReadWrite) != 0) continue;
    // Held: that node is tossing now, its post is in flight.
    if (journal.Lock(0, 0, 0) != 0) continue;
    if (Settle(journal, dupes, false)) ++recorded;
    (void)journal.Close();  // releases the lock; nothing was left unwritten
  }
  return recorded;
}

bool TossJournal::Settle(platform::File& journal, DupeDatabase& dupes, bool own) {
  // Another node's journal that fails here is left for the next toss.
  auto failed = [own](int error) {
    if (own) CheckDos(error);
    return error != 0;
  };
  uint64_t size = 0;
  if (failed(journal.Size(&size)) || size == 0) return false;
  bool recorded = false;
  if (size == TossJournalRec::kSize) {
    TossJournalRec held;
    if (failed(journal.ReadExactly(0, held.data(), held.size()))) return false;
    if (static_cast<uint32_t>(held.Get(TossJournalRec::Check)) == held.CheckValue()) {
      const DupeRec fingerprint(held.Get(TossJournalRec::Fingerprint));
      // Under the lock of DUPES.KS, so that no node checks the same reply
      // between the look into the base and the record.
      if (!dupes.CheckAndHold(fingerprint) && dupes.holds()) {
        if (Posted(drives_, held)) {
          dupes.AddHeld();
          recorded = true;
        } else {
          dupes.DropHeld();
        }
      }
    }
  }
  // Settled now, or before, or torn while it was written, before its post
  // began.
  (void)failed(journal.Truncate(0));
  return recorded;
}

void TossJournal::Begin(const PendingPost& post) {
  TossJournalRec held;
  held.Set(TossJournalRec::Fingerprint, post.fingerprint.view());
  held.Set(TossJournalRec::FirstRecord, static_cast<int32_t>(post.first_record));
  held.Set(TossJournalRec::HeaderFile, post.header_file);
  held.Set(TossJournalRec::Header, post.header.view());
  check_ = held.CheckValue();
  held.Set(TossJournalRec::Check, static_cast<int32_t>(check_));
  holds_post_ = true;
  CheckDos(file_.WriteAt(0, held.data(), held.size()));
}

void TossJournal::End() {
  if (!holds_post_) return;
  Record settled(4);
  settled.Set(TossJournalRec::Check, static_cast<int32_t>(~check_));
  CheckDos(file_.WriteAt(TossJournalRec::Check.offset, settled.data(), settled.size()));
  holds_post_ = false;
}

void TossJournal::Close() {
  if (!file_.is_open()) return;
  // A settled journal tells nothing: the directory is left as it was.
  const int error = holds_post_ ? 0 : platform::DeleteFile(drives_, own_path_);
  lock_.Release();
  const int close_error = file_.Close();
  CheckDos(error != 0 ? error : close_error);
}

}  // namespace ks
