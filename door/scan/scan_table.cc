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
  drives_ = &drives;
  name_ = name;
  CheckDos(file_.Open(drives, name, platform::OpenMode::kCreate));
  size_ = 0;
}

void ScanTable::Delete() {
  FreeSelection();
  if (!file_.is_open()) return;
  CheckDos(file_.Close());
  CheckDos(platform::DeleteFile(*drives_, name_));
}

bool ScanTable::AreaBundled(uint32_t area) const {
  if (!ValidArea(area)) return false;
  const ScanAreaEntry& entry = Entry(area);
  if (!entry.Has(kInScan) || entry.Has(kSkipped)) return false;
  return IsPrivateArea(area) || entry.DownloadCount > 0;
}

void ScanTable::AppendBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  CheckDos(file_.WriteAt(size_, bytes.data(), bytes.size()));
  size_ += bytes.size();
}

void ScanTable::TruncateTo(uint64_t size) {
  CheckDos(file_.Truncate(size));
  size_ = size;
}

void ScanTable::ReadBlock(uint32_t area, uint32_t first, uint32_t count, std::string* bytes) {
  const ScanAreaEntry& entry = Entry(area);
  if (first > entry.MessageCount) first = entry.MessageCount;
  if (count > entry.MessageCount - first) count = entry.MessageCount - first;
  bytes->resize(count);
  if (count == 0) return;
  CheckDos(file_.ReadExactly(entry.SelectionOffset + first, bytes->data(), count));
}

void ScanTable::WriteBlock(uint32_t area, uint32_t first, std::string_view bytes) {
  const ScanAreaEntry& entry = Entry(area);
  // Only the area's own bytes are ever written: a neighbour stays intact.
  if (first > entry.MessageCount) return;
  size_t count = std::min<size_t>(bytes.size(), entry.MessageCount - first);
  if (count == 0) return;
  CheckDos(file_.WriteAt(entry.SelectionOffset + first, bytes.data(), count));
}

void ScanTable::LoadSelection(uint32_t area) {
  ReadBlock(area, 0, Entry(area).MessageCount, &selection_);
}

void ScanTable::StoreSelection(uint32_t area) { WriteBlock(area, 0, selection_); }

void ScanTable::FreeSelection() {
  selection_.clear();
  selection_.shrink_to_fit();
}

}  // namespace ks
