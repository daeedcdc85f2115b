/*
 * Reads and changes one user's record in a message base's .SCN file, adding the records that are
 * missing up to that user. User numbers count from 1, so user u has record u - 1 and the file must
 * hold at least u records. Reading tries the record first and extends the file only on error 100,
 * while changing it extends first and then locks the record. The selection is gathered by doing
 * such a read for each base in turn.
 */
#include "common/doorfiles/host_scan_file.h"

#include <string>

#include "common/host/msg_base_list.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/record_append.h"
#include "common/util/text.h"

namespace ks {
namespace {

// The records from `count` up to user `u`'s, all {NewScan 1, LastRead 0}.
std::string FreshRecords(uint64_t count, uint16_t u) {
  // With count 3 and u 5 this gives two records, for users 4 and 5.
  std::string fresh;
  for (uint64_t n = count; n < u; ++n) fresh.append(HostScanRec::Fresh().view());
  return fresh;
}

}  // namespace

int ExtendHostScanFile(const platform::DriveMap& drives, const std::string& name, uint16_t u,
                       const RecordFile& file) {
  // User 0 has no record. Without this test the count check below would report success for it.
  if (u == 0) return 100;
  // Records are only ever added: what the open saw is there still.
  uint64_t count = file.CountWhenOpened();
  // The usual case ends here, without opening the file a second time or taking the lock.
  if (count >= u) return 0;
  platform::File appender;
  if (int error = appender.Open(drives, name, platform::OpenMode::kReadWrite)) return error;
  platform::FileLock lock;
  int error = lock.Acquire(appender);
  // Counted again under the lock: another node may have extended it.
  uint64_t size = 0;
  if (error == 0) error = appender.Size(&size);
  // If the lock or Size failed, size is still 0 and so is count; the test of error below keeps
  // that from appending records.
  count = size / HostScanRec::kSize;
  uint64_t start = 0;
  if (error == 0 && count < u) {
    error = AppendHeld(appender, HostScanRec::kSize, FreshRecords(count, u),
                       PartialRecord::kComplete, &start);
  }
  // Reached after a failure too, so the appender is closed on each path and the earlier error is
  // the one returned.
  lock.Release();
  const int close_error = appender.Close();
  return error != 0 ? error : close_error;
}

std::string HostScanFileName(const HostConfigRec& config, const MsgBaseRec& base) {
  return config.Get(HostConfigRec::MessageDir) + base.Get(MsgBaseRec::FileStem) + ".SCN";
}

int ReadHostScanRecord(const platform::DriveMap& drives, const HostConfigRec& config,
                       const MsgBaseRec& base, uint16_t host_user_number, HostScanRec* record) {
  const std::string name = HostScanFileName(config, base);
  RecordFile file(HostScanRec::kSize);
  int error = file.Open(drives, name, platform::OpenMode::kOpenAlways);
  // The record is read first: a file short of it, rarely, is extended and
  // the record read again.
  if (error == 0) error = file.Read(host_user_number - 1u, record);
  // Error 100 means the file ends before this record. Other errors are returned as they are,
  // without extending.
  if (error == 100) {
    error = ExtendHostScanFile(drives, name, host_user_number, file);
    if (error == 0) error = file.Read(host_user_number - 1u, record);
  }
  int close_error = file.is_open() ? file.Close() : 0;
  return error != 0 ? error : close_error;
}

void SetHostNewScan(const platform::DriveMap& drives, const HostConfigRec& config,
                    const MsgBaseRec& base, uint16_t host_user_number, bool selected) {
  const std::string name = HostScanFileName(config, base);
  RecordFile file(HostScanRec::kSize);
  // A file that does not open leaves the selection unchanged and reports nothing; errors from here
  // on go to CheckDos.
  if (file.Open(drives, name, platform::OpenMode::kReadWrite) != 0) return;
  CheckDos(ExtendHostScanFile(drives, name, host_user_number, file));
  platform::FileLock lock;
  // The whole record is written back, so the lock must span the read and the write, or a LastRead
  // stored by another node in between would be overwritten.
  CheckDos(file.LockRecord(host_user_number - 1u, &lock));
  HostScanRec rec;
  CheckDos(file.Read(host_user_number - 1u, &rec));
  rec.Set(HostScanRec::NewScan, selected ? 1 : 0);
  CheckDos(file.Write(host_user_number - 1u, rec));
  lock.Release();
  CheckDos(file.Close());
}

std::vector<uint16_t> LoadHostSelection(const platform::DriveMap& drives,
                                        const HostConfigRec& config, MsgBaseFile& bases,
                                        uint16_t host_user_number,
                                        const std::function<void(int percent)>& progress) {
  std::vector<uint16_t> selected;
  const uint64_t count = CountMessageBases(bases);
  int shown = 0;
  MsgBaseRec base = bases.NewRecord();
  RecordSweep sweep(bases);
  for (uint64_t i = 0; i < count; ++i) {
    const int p = Percent(static_cast<int32_t>(i + 1), static_cast<int32_t>(count));
    // Large lists give the same percent for several bases in a row; shown limits each multiple of
    // 5 to one call, and 0 is not reported.
    if (p % 5 == 0 && p != shown) {
      progress(p);
      shown = p;
    }
    ReadMessageBase(sweep, i, &base);
    HostScanRec rec;
    // A base without a record for this user gets a fresh one here, whose NewScan of 1 makes it
    // count as selected.
    CheckDos(ReadHostScanRecord(drives, config, base, host_user_number, &rec));
    if (rec.Get(HostScanRec::NewScan) != 0) selected.push_back(base.Get(MsgBaseRec::BaseNumber));
  }
  return selected;
}

}  // namespace ks
