#include "common/doorfiles/host_scan_file.h"

#include <string>

#include "common/doorfiles/record_append.h"
#include "common/host/msg_base_list.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/text.h"

namespace ks {
namespace {

// Makes sure the open scan file `name` holds a record for user `u`.
int ExtendToUser(const platform::DriveMap& drives, const std::string& name, uint16_t u,
                 RecordFile& file) {
  if (u == 0) return 100;
  uint64_t count = 0;
  if (int error = file.Count(&count)) return error;
  if (count >= u) return 0;
  std::string fresh;
  for (uint64_t n = count; n < u; ++n) fresh.append(HostScanRec::Fresh().view());
  platform::File appender;
  if (int error = appender.Open(drives, name, platform::OpenMode::kReadWrite)) return error;
  uint64_t first = 0;
  int error = AppendOnRecordBoundary(appender, HostScanRec::kSize, fresh, &first);
  int close_error = appender.Close();
  return error != 0 ? error : close_error;
}

}  // namespace

std::string HostScanFileName(const HostConfigRec& config, const MsgBaseRec& base) {
  return config.Get(HostConfigRec::MessageDir) + base.Get(MsgBaseRec::FileStem) + ".SCN";
}

int ReadHostScanRecord(const platform::DriveMap& drives, const HostConfigRec& config,
                       const MsgBaseRec& base, uint16_t host_user_number, HostScanRec* record) {
  const std::string name = HostScanFileName(config, base);
  RecordFile file(HostScanRec::kSize);
  int error = file.Open(drives, name, platform::OpenMode::kOpenAlways);
  if (error == 0) error = ExtendToUser(drives, name, host_user_number, file);
  if (error == 0) error = file.Read(host_user_number - 1u, record);
  int close_error = file.is_open() ? file.Close() : 0;
  return error != 0 ? error : close_error;
}

void SetHostNewScan(const platform::DriveMap& drives, const HostConfigRec& config,
                    const MsgBaseRec& base, uint16_t host_user_number, bool selected) {
  const std::string name = HostScanFileName(config, base);
  RecordFile file(HostScanRec::kSize);
  if (file.Open(drives, name, platform::OpenMode::kReadWrite) != 0) return;
  CheckDos(ExtendToUser(drives, name, host_user_number, file));
  HostScanRec rec;
  CheckDos(file.Read(host_user_number - 1u, &rec));
  rec.Set(HostScanRec::NewScan, selected ? 1 : 0);
  CheckDos(file.Write(host_user_number - 1u, rec));
  CheckDos(file.Close());
}

std::vector<uint16_t> LoadHostSelection(const platform::DriveMap& drives,
                                        const HostConfigRec& config, RecordFile& bases,
                                        uint16_t host_user_number,
                                        const std::function<void(int percent)>& progress) {
  std::vector<uint16_t> selected;
  const uint64_t count = CountMessageBases(bases);
  int shown = 0;
  MsgBaseRec base;
  for (uint64_t i = 0; i < count; ++i) {
    const int p = Percent(static_cast<int32_t>(i + 1), static_cast<int32_t>(count));
    if (p % 5 == 0 && p != shown) {
      progress(p);
      shown = p;
    }
    ReadMessageBase(bases, i, &base);
    HostScanRec rec;
    CheckDos(ReadHostScanRecord(drives, config, base, host_user_number, &rec));
    if (rec.Get(HostScanRec::NewScan) != 0) selected.push_back(base.Get(MsgBaseRec::BaseNumber));
  }
  return selected;
}

}  // namespace ks
