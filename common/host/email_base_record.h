// The file stem of the private mail base of later host releases.
//
// Those hosts describe the private mail base by one message-area record in
// DataPath + "MEMAIL.DAT", and open MessageDir + its FileStem + ".HDR" and
// ".DAT". The stem comes from outside and becomes part of a path: the
// default stem "EMAIL" stands in when the file is missing or holds no whole
// record, when it cannot be read, and when the stem is not a safe file stem
// (safe_file_stem.h).
#pragma once

#include <string>
#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

inline constexpr std::string_view kDefaultEmailStem = "EMAIL";

// FileStem of record 0 of `data_path` + "MEMAIL.DAT", or kDefaultEmailStem.
std::string EmailBaseStem(const platform::DriveMap& drives, std::string_view data_path);

}  // namespace ks
