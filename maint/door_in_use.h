// Whether a node is in the door, told from the door's files in TempPath.
//
// From the start of a visit to its end the door holds the node's activity
// log TempPath + "TEMPLOG." + node number open for writing, beside the
// node's work directory TempPath + node number + "\", and deletes it when
// the visit ends. A TEMPLOG.<n> that some process holds open for writing
// (platform::FindWriter) means node n is in the door. One that nobody holds
// open was left by a door that was killed: that node is not in the door.
// Where the system cannot tell whether the file is open, the node counts as
// in the door, the side that cannot lose a caller's settings.
#pragma once

#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

struct DoorNodes {
  std::vector<int> in_door;    // node numbers, ascending
  std::vector<int> left_over;  // TEMPLOG.<n> of visits that never ended
};

DoorNodes NodesInDoor(const platform::DriveMap& drives, std::string_view temp_path);

}  // namespace ks
