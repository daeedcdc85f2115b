// Whether a node is in the door, told from the door's files in TempPath.
//
// From the start of a visit to its end the door keeps the node's activity
// log TempPath + "TEMPLOG." + node number beside the node's work directory
// TempPath + node number + "\", and deletes it when the visit ends (however
// it ends, short of the process being killed). A TEMPLOG.<n> file therefore
// means node n is in the door; one left by a killed door says so too, until
// the sysop, knowing the node is idle, deletes it. That errs on the side
// that cannot lose a caller's settings.
#pragma once

#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

// The node numbers that are in the door, ascending.
std::vector<int> NodesInDoor(const platform::DriveMap& drives, std::string_view temp_path);

}  // namespace ks
