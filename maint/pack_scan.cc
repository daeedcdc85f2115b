/*
 * Rewrites the area selection files that hold records of unknown bases. A first loop reads each
 * user's file, filters it with KeptRecords and writes a changed one under its .SC$ name; after one
 * sync, a second loop renames those over the originals. The vector packed carries the user numbers
 * from the first loop to the second.
 */
#include "maint/pack_scan.h"

#include <string>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "maint/maint_files.h"
#include "maint/maint_screen.h"
#include "maint/scan_directory.h"

namespace ks {

namespace {

constexpr int kValueColumn = 18;

// The records of `records` whose base is in `base_numbers`, in order; a
// partial record at the end is dropped.
std::string KeptRecords(std::string_view records,
                        const std::unordered_set<uint16_t>& base_numbers) {
  std::string kept;
  kept.reserve(records.size());
  for (size_t at = 0; at + AreaScanRec::kSize <= records.size(); at += AreaScanRec::kSize) {
    const std::string_view bytes = records.substr(at, AreaScanRec::kSize);
    if (base_numbers.contains(AreaScanRec(bytes).Get(AreaScanRec::BaseNumber))) kept += bytes;
  }
  return kept;
}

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
  ScanDirectory scan(drives, scan_path);
  // Every packed file is written under its temporary name first; one wait
  // brings them all to the disk, and only then do they take their names.
  std::vector<uint32_t> packed;
  platform::File last_written;
  // Only numbers below user_count are tried, so a selection file numbered past the last user is
  // left alone.
  for (uint32_t i = 0; i < user_count; ++i) {
    const std::string name = std::to_string(i) + std::string(kScanExtension);
    if (!scan.Exists(name)) continue;
    ShowAt(screen, kValueColumn, 3, PercentFigure(i + 1, user_count));
    ShowAt(screen, kValueColumn, 4,
           "|15" + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ') + name);

    std::string records;
    CheckDos(platform::ReadWholeFile(drives, scan.NativePath(name), &records));
    const std::string kept = KeptRecords(records, base_numbers);
    // KeptRecords only leaves bytes out, so equal size means equal content. A cut-off tail alone
    // makes the sizes differ and gets the file rewritten, yet adds 0 to records_dropped in the
    // division below.
    if (kept.size() == records.size()) continue;
    result.records_dropped += (records.size() - kept.size()) / AreaScanRec::kSize;

    const std::string temp = std::to_string(i) + std::string(kPackedScanExtension);
    CheckDos(last_written.Close());
    CheckDos(last_written.OpenNative(scan.NativePath(temp), platform::OpenMode::kCreate));
    CheckDos(last_written.WriteAt(0, kept.data(), kept.size()));
    // The file was made through platform::File, so scan is told of it before being asked to rename
    // it.
    scan.Created(temp);
    packed.push_back(i);
  }
  if (packed.empty()) return result;
  // The loop leaves the last file open because the sync goes through its handle. Renaming before
  // the sync could put a .SCN name on contents not yet on the disk.
  CheckDos(last_written.SyncFileSystem());
  CheckDos(last_written.Close());
  for (uint32_t i : packed) {
    CheckDos(scan.Rename(std::to_string(i) + std::string(kPackedScanExtension),
                         std::to_string(i) + std::string(kScanExtension)));
    ++result.files_packed;
  }
  return result;
}

}  // namespace ks
