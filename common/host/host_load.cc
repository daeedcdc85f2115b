/*
 * Reads the host's records from disk into typed records. LoadHostConfig has to run first, because
 * its HostConfigRec carries the profile and the data path that the other loaders need. Failures
 * take three forms: errors on RENEGADE.DAT go through CheckDos, the user record comes with a
 * status and a DOS error, and the color scheme and node records simply stay zero.
 */
#include "common/host/host_load.h"

#include <algorithm>
#include <string>

#include "common/host/email_base_record.h"
#include "common/host/host_generation.h"
#include "common/platform/file.h"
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
  // Cleared because a failed read may have filled part of the record.
  if (file.Read(n, record) != 0) record->Clear();
  file.Close();
}

}  // namespace

HostConfigLoad LoadHostConfig(const platform::DriveMap& drives, std::string_view renegade_path) {
  HostConfigLoad load;
  platform::File file;
  CheckDos(
      file.Open(drives, std::string(renegade_path) + "RENEGADE.DAT", platform::OpenMode::kRead));
  uint64_t size = 0;
  CheckDos(file.Size(&size));
  // Reads no more than the largest known record, while ChooseGeneration below still gets the true
  // size: a file of 20000 bytes is refused for its size although only 11473 were read.
  std::string bytes(static_cast<size_t>(std::min<uint64_t>(size, kLargestHostConfig)), '\0');
  size_t got = 0;
  CheckDos(file.ReadAt(0, bytes.data(), bytes.size(), &got));
  // Cuts off the zero padding after a short read, so that ChooseGeneration sees the record is not
  // whole.
  bytes.resize(got);
  CheckDos(file.Close());
  GenerationChoice choice = ChooseGeneration(size, bytes);
  load.version_text = choice.version_text;
  if (choice.profile == nullptr) {
    load.problem = choice.problem;
    return load;
  }
  load.config = HostConfigRec(*choice.profile, bytes);
  // The stem is looked up in the data path, so the config must be filled first.
  if (choice.profile->email_base_record) {
    load.config.SetEmailStem(EmailBaseStem(drives, load.config.Get(HostConfigRec::DataPath)));
  }
  return load;
}

// The status tells which step failed and dos_error why; the steps after a failure are not tried.
HostUserLoad LoadHostUser(const platform::DriveMap& drives, const HostConfigRec& config,
                          uint16_t user_number) {
  HostUserLoad load{.user = HostUserRec(config.profile())};
  platform::NativeName native =
      platform::ToNative(drives, config.Get(HostConfigRec::DataPath) + "USERS.DAT");
  if (native.error != 0) {
    load.status = HostUserStatus::kCannotName;
    load.dos_error = native.error;
    return load;
  }
  RecordFile file(config.profile().user.size);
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
  // The record is already filled here, but a failed close is still reported.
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
  // Schemes count from 1 and records from 0, so scheme 3 is record 2. Number 0 must leave here,
  // since 0 - 1 would become a huge unsigned record number.
  if (number == 0) return scheme;
  ReadOptional(drives, config.Get(HostConfigRec::DataPath) + "SCHEME.DAT",
               static_cast<uint64_t>(number - 1), &scheme);
  return scheme;
}

// Each node has a file of its own, so the record wanted is number 0; node 3 reads NODE3.DAT.
HostNodeRec LoadHostNode(const platform::DriveMap& drives, const HostConfigRec& config,
                         int node_number) {
  HostNodeRec node(config.profile());
  ReadOptional(drives,
               config.Get(HostConfigRec::DataPath) + "NODE" + std::to_string(node_number) + ".DAT",
               0, &node);
  return node;
}

}  // namespace ks
