// The operating system the program runs under, as the activity log names it.
#pragma once

#include <string>
#include <string_view>

namespace ks::platform {

// The system name and release of this machine, e.g. "Linux v6.01".
std::string OperatingSystemName();

// `system` + " v" + the major release number + "." + the minor number as at
// least two digits: ("Linux", "6.1.0-18-amd64") gives "Linux v6.01". A
// number that is missing counts as 0.
std::string OperatingSystemText(std::string_view system, std::string_view release);

}  // namespace ks::platform
