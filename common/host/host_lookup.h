// Looking up a user by name in USERS.IDX and a network address by zone.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// The user number of the first entry of DataPath + "USERS.IDX" that is in use
// and whose name equals `name`, both upper-cased, blanks included, as that
// entry holds it (a damaged entry's number may be 0 or below); -1 when
// none does. A failure to open or read the index raises DosFailure.
int LookupUserByName(const platform::DriveMap& drives, const HostConfigRec& config,
                     std::string_view name);

// The lowest NetAddressTable entry (0..19) whose zone is `zone`, 0 when none
// is. Net, node and point of an address are not compared.
int AkaForZone(const HostConfigRec& config, uint16_t zone);

}  // namespace ks
