/*
 * Sorts the TEMPLOG.<n> files found in the temp path into nodes in the door and left-over nodes,
 * by whether a process holds each file open for writing.
 */
#include "maint/door_in_use.h"

#include <algorithm>
#include <string>

#include "common/platform/directory.h"
#include "common/platform/file.h"

namespace ks {

namespace {

constexpr std::string_view kTempLogStem = "TEMPLOG.";
constexpr int kMaxNode = 255;

// The node number of a TEMPLOG.<n> name, or -1.
int NodeOf(std::string_view name) {
  // A bare stem must stop here, since the loop over no digits would give node 0.
  if (name.size() <= kTempLogStem.size()) return -1;
  int node = 0;
  for (char c : name.substr(kTempLogStem.size())) {
    if (c < '0' || c > '9') return -1;
    node = node * 10 + (c - '0');
    // Checked after each digit, so a long number cannot overflow the int: "99999" returns at 999.
    if (node > kMaxNode) return -1;
  }
  return node;
}

}  // namespace

DoorNodes NodesInDoor(const platform::DriveMap& drives, std::string_view temp_path) {
  DoorNodes nodes;
  for (const platform::FoundFile& found :
       platform::FindFiles(drives, std::string(temp_path) + std::string(kTempLogStem) + "*")) {
    const int node = NodeOf(found.name);
    if (node < 0) continue;
    if (platform::FindWriter(drives, std::string(temp_path) + found.name) ==
        platform::WriterState::kNone) {
      nodes.left_over.push_back(node);
    } else {
      nodes.in_door.push_back(node);
    }
  }
  std::sort(nodes.in_door.begin(), nodes.in_door.end());
  std::sort(nodes.left_over.begin(), nodes.left_over.end());
  return nodes;
}

}  // namespace ks
