/*
 * Answers duplicate checks from keys_, which holds the keys of records 0 to loaded_ - 1, so that a
 * check reads only what lies past them. A check takes the lock through appender_, catches up
 * through records_ and then looks in the set. On a miss the lock and held_ stay until the record
 * is appended or dropped. keys_ and loaded_ must change together, or records would be skipped.
 */
#include "common/doorfiles/dupe_database.h"

#include <algorithm>
#include <functional>

#include "common/util/failure.h"
#include "common/util/record_append.h"

namespace ks {

std::string DupesFileName(std::string_view door_path) {
  return std::string(door_path) + "DUPES.KS";
}

DupeDatabase::DupeDatabase(const platform::DriveMap& drives, std::string_view door_path)
    : drives_(drives), file_name_(DupesFileName(door_path)) {}

size_t DupeDatabase::KeyHash::operator()(const Key& key) const {
  return std::hash<std::string_view>()(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

DupeDatabase::Key DupeDatabase::KeyOf(const DupeRec& record) {
  Key key;
  std::copy_n(record.data(), key.size(), key.begin());
  return key;
}

bool DupeDatabase::Open() {
  if (records_.is_open()) return true;
  if (records_.Open(drives_, file_name_, platform::OpenMode::kOpenAlways) != 0) return false;
  if (appender_.Open(drives_, file_name_, platform::OpenMode::kReadWrite) != 0) {
    // records_.is_open() stands for both files, so leaving it open would make the next Open
    // succeed without an appender.
    records_.Close();
    return false;
  }
  keys_.clear();
  loaded_ = 0;
  return true;
}

bool DupeDatabase::ReadUpTo(uint64_t end, const Key& key) {
  bool found = false;
  DupeRec record;
  for (; loaded_ < end; ++loaded_) {
    CheckDos(records_.Read(loaded_, &record));
    Key seen = KeyOf(record);
    found = found || seen == key;
    keys_.insert(seen);
  }
  return found;
}

bool DupeDatabase::Known(const Key& key) {
  uint64_t size = 0;
  CheckDos(records_.file().Size(&size));
  checked_size_ = size;
  // With 130 bytes, count is 2 and 40 bytes are left over; that is at least 32, so a torn key is
  // read at offset 90.
  const uint64_t count = size / DupeRec::kSize;
  if (count < loaded_) {  // rewritten under us: what was read is gone
    keys_.clear();
    loaded_ = 0;
  }
  if (loaded_ == 0) keys_.reserve(count);
  // The result is not used: it covers only the records read by this call, while keys_ also holds
  // the earlier ones.
  ReadUpTo(count, key);
  if (keys_.contains(key)) return true;
  // A record torn by a writer that died holds the key of a reply that was
  // posted, when its key bytes are all there.
  if (size % DupeRec::kSize >= DupeRec::kKeySize) {
    Key torn;
    CheckDos(records_.file().ReadExactly(count * DupeRec::kSize, torn.data(), torn.size()));
    return torn == key;
  }
  return false;
}

bool DupeDatabase::CheckAndAdd(const DupeRec& record) {
  if (CheckAndHold(record)) return true;
  AddHeld();
  return false;
}

bool DupeDatabase::CheckAndHold(const DupeRec& record) {
  held_.reset();
  lock_.Release();
  // held_ is empty here, so the AddHeld that follows in CheckAndAdd does nothing.
  if (!Open()) return false;
  CheckDos(lock_.Acquire(appender_));
  if (Known(KeyOf(record))) {
    lock_.Release();
    return true;
  }
  held_ = record;
  return false;
}

void DupeDatabase::AddHeld() {
  if (!held_) return;
  const Key key = KeyOf(*held_);
  uint64_t start = 0;
  CheckDos(AppendHeld(appender_, DupeRec::kSize, held_->view(), PartialRecord::kComplete, &start,
                      checked_size_));
  const uint64_t landed = start / DupeRec::kSize;
  // Records that a writer without the lock appended meanwhile lie before
  // ours; a partial record completed by the append is one of them now.
  ReadUpTo(landed, key);
  // Our own record is not read back: with start 135, landed is 3 and the next check begins at
  // record 4.
  keys_.insert(key);
  loaded_ = landed + 1;
  held_.reset();
  lock_.Release();
}

void DupeDatabase::DropHeld() {
  held_.reset();
  lock_.Release();
}

void DupeDatabase::Close() {
  held_.reset();
  lock_.Release();
  // Both files are closed before either error is raised; that of records_ goes first.
  int error = records_.Close();
  int append_error = appender_.Close();
  CheckDos(error != 0 ? error : append_error);
}

}  // namespace ks
