/*
 * Holds the areas' entries in memory and their selection bytes in a file, with two buffers
 * between. Appended bytes gather in appended_ and follow the written_ bytes already in the file;
 * small reads are served from read_ahead_, a copy of one piece of it. ReadBlock and WriteBlock
 * therefore write out the appended bytes first, and WriteBlock and TruncateTo keep the copy in
 * step with the file. Begin must come first, as it sizes the entries and creates the file.
 */
#include "door/scan/scan_table.h"

#include <algorithm>

#include "common/platform/directory.h"
#include "common/util/failure.h"
#include "common/util/text.h"

namespace ks {

std::string ScanTableFileName(std::string_view temp_path, int node_number) {
  return std::string(temp_path) + "SCANTABL." + NumberText(node_number);
}

void ScanTable::Begin(const platform::DriveMap& drives, const std::string& name,
                      uint32_t area_count, const ScanLimits& limits) {
  Delete();
  entries_.assign(area_count, ScanAreaEntry{});
  limits_ = limits;
  SelectedTotal = 0;
  AreaLimitHit = PacketLimitHit = UserLimitHit = false;
  TotalDownload = 0;
  // The node's own file, always made under the name given.
  CheckDos(file_.OpenAsWritten(drives, name, platform::OpenMode::kCreate));
  written_ = 0;
}

void ScanTable::Delete() {
  FreeSelection();
  // Bytes not yet written are dropped, since the file goes anyway.
  appended_.clear();
  read_ahead_.clear();
  if (!file_.is_open()) return;
  // Deleted under the name it was made with: no lookup of its spelling.
  const std::string path = file_.path();
  CheckDos(file_.Close());
  CheckDos(platform::DeleteNativeFile(path));
}

bool ScanTable::AreaBundled(uint32_t area) const {
  if (!ValidArea(area)) return false;
  const ScanAreaEntry& entry = Entry(area);
  if (!entry.Has(kInScan) || entry.Has(kSkipped)) return false;
  return IsPrivateArea(area) || entry.DownloadCount > 0;
}

void ScanTable::AppendBytes(std::string_view bytes) {
  appended_.append(bytes);
  if (appended_.size() >= kAppendedBytes) WriteAppended();
}

void ScanTable::WriteAppended() {
  if (appended_.empty()) return;
  CheckDos(file_.WriteAt(written_, appended_.data(), appended_.size()));
  written_ += appended_.size();
  appended_.clear();
}

void ScanTable::TruncateTo(uint64_t size) {
  // The cut falls in the unwritten bytes, so the file is left alone: with 100 bytes written and 50
  // appended, a cut to 120 keeps 20 of them. A size past the end changes nothing.
  if (size >= written_) {
    appended_.resize(std::min<uint64_t>(appended_.size(), size - written_));
    return;
  }
  appended_.clear();
  read_ahead_.clear();
  CheckDos(file_.Truncate(size));
  written_ = size;
}

void ScanTable::ReadBlock(uint32_t area, uint32_t first, uint32_t count, std::string* bytes) {
  const ScanAreaEntry& entry = Entry(area);
  if (first > entry.MessageCount) first = entry.MessageCount;
  // Compared by subtraction, because first + count could overflow 32 bits.
  if (count > entry.MessageCount - first) count = entry.MessageCount - first;
  bytes->resize(count);
  if (count == 0) return;
  WriteAppended();
  const uint64_t offset = entry.SelectionOffset + first;
  if (count > kReadAhead) {
    CheckDos(file_.ReadExactly(offset, bytes->data(), count));
    return;
  }
  // A request not wholly inside the copy replaces it: for 10 bytes at offset 1000 of a 5000-byte
  // file, 4000 are read.
  if (offset < read_ahead_start_ || offset + count > read_ahead_start_ + read_ahead_.size()) {
    // The bytes from `offset` on, as far as the file and the read-ahead go.
    const uint64_t ahead = std::max<uint64_t>(
        count, std::min<uint64_t>(kReadAhead, offset < written_ ? written_ - offset : 0));
    read_ahead_.clear();
    read_ahead_.resize(ahead);
    CheckDos(file_.ReadExactly(offset, read_ahead_.data(), ahead));
    read_ahead_start_ = offset;
  }
  read_ahead_.copy(bytes->data(), count, offset - read_ahead_start_);
}

bool ScanTable::NextBundledStretch(uint32_t area, uint32_t end, uint32_t stretch, uint32_t* next,
                                   uint32_t* first, std::string* bytes) {
  while (*next < end) {
    *first = *next;
    // With end 2500 and stretch 1024, starting at 0, the stretches hold 1024, 1024 and 452
    // messages.
    const uint32_t count = std::min(stretch, end - *next);
    *next += count;
    ReadBlock(area, *first, count, bytes);
    if (AnyBundled(*bytes)) return true;
  }
  return false;
}

void ScanTable::WriteBlock(uint32_t area, uint32_t first, std::string_view bytes) {
  const ScanAreaEntry& entry = Entry(area);
  // Only the area's own bytes are ever written: a neighbour stays intact.
  if (first > entry.MessageCount) return;
  size_t count = std::min<size_t>(bytes.size(), entry.MessageCount - first);
  if (count == 0) return;
  WriteAppended();
  const uint64_t offset = entry.SelectionOffset + first;
  CheckDos(file_.WriteAt(offset, bytes.data(), count));
  // What is read ahead stays the file's bytes.
  const uint64_t ahead_end = read_ahead_start_ + read_ahead_.size();
  // Only the overlap is copied: with bytes 100 to 199 read ahead and a write to 150 to 249, from
  // is 150 and to is 200. Without an overlap, from is not below to.
  const uint64_t from = std::max(offset, read_ahead_start_);
  const uint64_t to = std::min(offset + count, ahead_end);
  if (from < to)
    read_ahead_.replace(from - read_ahead_start_, to - from, bytes.data() + (from - offset),
                        to - from);
}

void ScanTable::LoadSelection(uint32_t area) {
  ReadBlock(area, 0, Entry(area).MessageCount, &selection_);
}

// The table has one selection buffer, so `area` has to be the one loaded last.
void ScanTable::StoreSelection(uint32_t area) { WriteBlock(area, 0, selection_); }

void ScanTable::FreeSelection() {
  selection_.clear();
  selection_.shrink_to_fit();
}

}  // namespace ks
