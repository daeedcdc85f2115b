#include "common/host/host_load.h"

#include <string>

#include "common/util/failure.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

// Reads record n of an optional file into `record`; any failure leaves it
// zero, as a missing file does.
void ReadOptional(const platform::DriveMap& drives, const std::string& name, uint64_t n,
                  Record* record) {
  RecordFile file(record->size());
  if (file.Open(drives, name, platform::OpenMode::kRead) != 0) return;
  if (file.Read(n, record) != 0) record->Clear();
  file.Close();
}

}  // namespace

HostConfigRec LoadHostConfig(const platform::DriveMap& drives, std::string_view renegade_path) {
  HostConfigRec config;
  RecordFile file(HostConfigRec::kSize);
  CheckDos(
      file.Open(drives, std::string(renegade_path) + "RENEGADE.DAT", platform::OpenMode::kRead));
  CheckDos(file.Read(0, &config));
  CheckDos(file.Close());
  return config;
}

HostUserLoad LoadHostUser(const platform::DriveMap& drives, const HostConfigRec& config,
                          uint16_t user_number) {
  HostUserLoad load;
  platform::NativeName native =
      platform::ToNative(drives, config.Get(HostConfigRec::DataPath) + "USERS.DAT");
  if (native.error != 0) {
    load.status = HostUserStatus::kCannotName;
    load.dos_error = native.error;
    return load;
  }
  RecordFile file(HostUserRec::kSize);
  if (int error = file.OpenNative(native.path, platform::OpenMode::kRead)) {
    load.status = HostUserStatus::kOpenFailed;
    load.dos_error = error;
    return load;
  }
  if (int error = file.Read(user_number, &load.user)) {
    load.status = HostUserStatus::kReadFailed;
    load.dos_error = error;
    return load;
  }
  if (int error = file.Close()) {
    load.status = HostUserStatus::kCloseFailed;
    load.dos_error = error;
  }
  return load;
}

ColorSchemeRec LoadColorScheme(const platform::DriveMap& drives, const HostConfigRec& config,
                               const HostUserRec& user) {
  ColorSchemeRec scheme;
  int number = user.Get(HostUserRec::ColorScheme);
  if (number == 0) return scheme;
  ReadOptional(drives, config.Get(HostConfigRec::DataPath) + "SCHEME.DAT",
               static_cast<uint64_t>(number - 1), &scheme);
  return scheme;
}

HostStringsRec LoadHostStrings(const platform::DriveMap& drives, const HostConfigRec& config) {
  HostStringsRec strings;
  ReadOptional(drives, config.Get(HostConfigRec::DataPath) + "STRING.DAT", 0, &strings);
  return strings;
}

HostNodeRec LoadHostNode(const platform::DriveMap& drives, const HostConfigRec& config,
                         int node_number) {
  HostNodeRec node;
  ReadOptional(drives,
               config.Get(HostConfigRec::DataPath) + "NODE" + std::to_string(node_number) + ".DAT",
               0, &node);
  return node;
}

}  // namespace ks
