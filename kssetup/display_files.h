// The door's display files: the menus KS_MAIN and KS_CFG (ANSI and plain)
// and the six help files, as the door looks for them in MenuPath.
#pragma once

#include <string>
#include <vector>

namespace ks {

// The file names, as they are kept in the repository and installed.
const std::vector<std::string>& DisplayFileNames();

// The directory that holds the door's display files as shipped, with a
// trailing "/": the installed share/kovasend beside the program's bin, else
// the source tree's display folder of the build. Empty when neither holds
// them.
std::string ShippedDisplayDir();

}  // namespace ks
