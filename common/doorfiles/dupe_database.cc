#include "common/doorfiles/dupe_database.h"

#include <algorithm>
#include <functional>

#include "common/doorfiles/record_append.h"
#include "common/util/failure.h"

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

bool DupeDatabase::CheckAndAdd(const DupeRec& record) {
  if (!Open()) return false;
  const Key key = KeyOf(record);

  uint64_t count = 0;
  CheckDos(records_.Count(&count));
  if (count < loaded_) {  // rewritten under us: what was read is gone
    keys_.clear();
    loaded_ = 0;
  }
  if (loaded_ == 0) keys_.reserve(count);
  ReadUpTo(count, key);
  if (keys_.contains(key)) return true;

  uint64_t landed = 0;
  CheckDos(AppendOnRecordBoundary(appender_, DupeRec::kSize, record.view(), &landed));
  // Records that other nodes appended between the look and the append lie
  // before ours; an equal one among them was there first.
  const bool earlier = ReadUpTo(landed, key);
  keys_.insert(key);
  loaded_ = landed + 1;
  return earlier;
}

void DupeDatabase::Close() {
  int error = records_.Close();
  int append_error = appender_.Close();
  CheckDos(error != 0 ? error : append_error);
}

}  // namespace ks
