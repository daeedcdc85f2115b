// The version of the programs, as banners, the log and DOOR.ID show it.
#pragma once

namespace ks {

inline const char* VersionText() { return "1.00.wb2"; }

}  // namespace ks
