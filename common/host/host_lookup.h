// Looking up a user by name in USERS.IDX and a network address by zone.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// The user number of the first entry of DataPath + "USERS.IDX" that is in use
// and whose name equals `name`, both upper-cased, blanks included; -1 when
// none does. An entry whose number names no user record of DataPath +
// "USERS.DAT" (below 1, or past its end: the index is stale after users were
// deleted) is no user, so nothing is ever addressed to a record that is not
// there. A failure to open or read either file raises DosFailure.
int LookupUserByName(const platform::DriveMap& drives, const HostConfigRec& config,
                     std::string_view name);

// The lowest NetAddressTable entry (0..19) whose zone is `zone`, 0 when none
// is. Net, node and point of an address are not compared.
int AkaForZone(const HostConfigRec& config, uint16_t zone);

}  // namespace ks
