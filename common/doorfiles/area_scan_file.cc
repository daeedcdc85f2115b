/*
 * Keeps the list of message bases one caller has selected, as fixed-size records in a file of his
 * own. Each operation opens the file, reads all its whole records into memory, does its work and
 * closes the file again. Loading compares those records with the list of bases and adds what is
 * missing, while the other two functions look up a single base number.
 */
#include "common/doorfiles/area_scan_file.h"

#include "common/doorfiles/area_scan_rec.h"
#include "common/host/msg_base_list.h"
#include "common/util/failure.h"
#include "common/util/record_sweep.h"

namespace ks {
namespace {

// Every base number a Word can hold.
constexpr size_t kBaseNumbers = 65536;

std::vector<AreaScanRec> ReadAll(RecordFile& file) {
  uint64_t count = 0;
  CheckDos(file.Count(&count));
  std::vector<AreaScanRec> records(count);
  RecordSweep sweep(file, count);  // the whole file in one read
  for (uint64_t n = 0; n < count; ++n) CheckDos(sweep.Read(n, &records[n]));
  return records;
}

}  // namespace

std::string OwnScanFileName(std::string_view scan_path, uint16_t user_record_number) {
  return std::string(scan_path) + std::to_string(user_record_number) + ".SCN";
}

OwnSelection LoadOwnSelection(const platform::DriveMap& drives, std::string_view file_name,
                              MsgBaseFile& bases, bool announce, const BaseTest& can_read) {
  RecordFile file(AreaScanRec::kSize);
  CheckDos(file.Open(drives, file_name, platform::OpenMode::kOpenAlways));
  OwnSelection result;
  // One flag for each possible 16-bit number, so any number read from either file is a valid index
  // without a range check.
  std::vector<bool> seen(kBaseNumbers, false);
  const std::vector<AreaScanRec> records = ReadAll(file);
  for (const AreaScanRec& rec : records) {
    const uint16_t number = rec.Get(AreaScanRec::BaseNumber);
    if (rec.Get(AreaScanRec::Selected) != 0) result.selected.push_back(number);
    seen[number] = true;
  }

  // The count takes in whole records only. With one record and a stray byte after it, next is 1
  // and the write below starts at kSize, over the stray byte.
  uint64_t next = records.size();
  const uint64_t base_count = CountMessageBases(bases);
  MsgBaseRec base = bases.NewRecord();
  RecordSweep sweep(bases);
  std::string added;  // the records of the new bases, written in one go
  for (uint64_t r = 0; r < base_count; ++r) {
    ReadMessageBase(sweep, r, &base);
    const uint16_t number = base.Get(MsgBaseRec::BaseNumber);
    if (seen[number]) continue;
    // Marked at once, so a base number listed twice still gets one record and at most one
    // announcement.
    seen[number] = true;
    // Added even when the base is not announced, so it no longer counts as new at the next load.
    added.append(AreaScanRec::Of(number, false).view());
    if (announce && can_read(base)) result.new_bases.push_back(base);
  }
  if (!added.empty())
    CheckDos(file.file().WriteAt(next * AreaScanRec::kSize, added.data(), added.size()));
  CheckDos(file.Close());
  return result;
}

void SetOwnSelected(const platform::DriveMap& drives, std::string_view file_name,
                    uint16_t base_number, bool selected) {
  RecordFile file(AreaScanRec::kSize);
  CheckDos(file.Open(drives, file_name, platform::OpenMode::kReadWrite));
  std::vector<AreaScanRec> records = ReadAll(file);
  // No early exit, as a base may have duplicate records.
  for (uint64_t n = 0; n < records.size(); ++n) {
    if (records[n].Get(AreaScanRec::BaseNumber) != base_number) continue;
    records[n].Set(AreaScanRec::Selected, selected ? 1 : 0);
    CheckDos(file.Write(n, records[n]));
  }
  CheckDos(file.Close());
}

std::optional<bool> ReadOwnSelected(const platform::DriveMap& drives, std::string_view file_name,
                                    uint16_t base_number) {
  RecordFile file(AreaScanRec::kSize);
  CheckDos(file.Open(drives, file_name, platform::OpenMode::kReadWrite));
  const std::vector<AreaScanRec> records = ReadAll(file);
  CheckDos(file.Close());
  // The first match decides, whereas a load lists the base once for each selected record.
  for (const AreaScanRec& rec : records)
    if (rec.Get(AreaScanRec::BaseNumber) == base_number) return rec.Get(AreaScanRec::Selected) != 0;
  return std::nullopt;
}

}  // namespace ks
