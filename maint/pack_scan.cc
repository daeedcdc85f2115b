#include "maint/pack_scan.h"

#include <string>

#include "common/doorfiles/area_scan_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "maint/maint_files.h"
#include "maint/maint_screen.h"
#include "maint/replace_file.h"

namespace ks {

namespace {

constexpr int kValueColumn = 18;

}  // namespace

PackScanResult RunPackScan(LocalScreen& screen, const platform::DriveMap& drives,
                           std::string_view scan_path, uint32_t user_count,
                           const std::unordered_set<uint16_t>& base_numbers) {
  ShowInWindow(screen, "|03Packing " + std::string(scan_path) +
                           "*.SCN:\r\n"
                           "\r\n"
                           "|07Progress        |08[   |07%|08]\r\n"
                           "|07Current file    |08[            |08]\r\n");
  PackScanResult result;
  for (uint32_t i = 0; i < user_count; ++i) {
    const std::string name = ScanFileOf(scan_path, i);
    if (!platform::RegularFileExists(drives, name)) continue;
    ShowAt(screen, kValueColumn, 3, PercentFigure(i + 1, user_count));
    std::string file_name = std::to_string(i) + std::string(kScanExtension);
    file_name.insert(0, file_name.size() < 12 ? 12 - file_name.size() : 0, ' ');
    ShowAt(screen, kValueColumn, 4, "|15" + file_name);

    std::string records;
    CheckDos(platform::ReadWholeFile(drives, name, &records));
    std::string kept;
    kept.reserve(records.size());
    for (size_t at = 0; at + AreaScanRec::kSize <= records.size(); at += AreaScanRec::kSize) {
      const std::string_view bytes = std::string_view(records).substr(at, AreaScanRec::kSize);
      if (base_numbers.contains(AreaScanRec(bytes).Get(AreaScanRec::BaseNumber))) kept += bytes;
    }
    if (kept.size() == records.size()) continue;
    result.records_dropped += (records.size() - kept.size()) / AreaScanRec::kSize;
    ReplaceFile(drives, name, ScanFileOf(scan_path, i, kPackedScanExtension), kept);
    ++result.files_packed;
  }
  return result;
}

}  // namespace ks
