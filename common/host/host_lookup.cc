#include "common/host/host_lookup.h"

#include <string>

#include "common/host/host_user_rec.h"
#include "common/host/user_index_rec.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "common/util/text.h"

namespace ks {

namespace {

// The records of USERS.DAT, record 0 included (it is no user).
uint64_t UserRecordCount(const platform::DriveMap& drives, const HostConfigRec& config) {
  RecordFile users(config.profile().user.size);
  CheckDos(users.Open(drives, config.Get(HostConfigRec::DataPath) + "USERS.DAT",
                      platform::OpenMode::kRead));
  uint64_t count = 0;
  CheckDos(users.Count(&count));
  CheckDos(users.Close());
  return count;
}

}  // namespace

int LookupUserByName(const platform::DriveMap& drives, const HostConfigRec& config,
                     std::string_view name) {
  RecordFile index(UserIndexRec::kSize);
  CheckDos(index.Open(drives, config.Get(HostConfigRec::DataPath) + "USERS.IDX",
                      platform::OpenMode::kRead));
  uint64_t count = 0;
  CheckDos(index.Count(&count));
  const std::string wanted = UpperCase(name);
  // The first entry decides, whatever number it holds: a damaged one (a
  // number below 1) is no user, and a later entry of the same name is not
  // taken in its place.
  int found = -1;
  for (uint64_t n = 0; n < count; ++n) {
    UserIndexRec entry;
    CheckDos(index.Read(n, &entry));
    if (entry.Get(UserIndexRec::Deleted) != 0) continue;
    if (UpperCase(entry.Get(UserIndexRec::Name)) != wanted) continue;
    const int number = entry.Get(UserIndexRec::UserNumber);
    if (number >= 1 && static_cast<uint64_t>(number) < UserRecordCount(drives, config)) {
      found = number;
    }
  }
  CheckDos(index.Close());
  return found;
}

int AkaForZone(const HostConfigRec& config, uint16_t zone) {
  for (int i = 0; i < config.NetAddresses(); ++i) {
    if (config.Get(HostConfigRec::NetAddressZone(i)) == zone) return i;
  }
  return 0;
}

}  // namespace ks
