// DOOR.SYS, the drop file the BBS writes for the door.
//
// Read as text lines (numbered from 1); the door takes:
//   1  the COM port: the character at position 4 ("COM1:" gives 1)
//   2  the speed in bits per second (blanks removed); 0 when the port is 0,
//      while the rate as written is kept for the command lines (%B)
//   4  the node number (blanks removed)
//   10 the caller's name
//   18 the seconds left (blanks removed)
//   20 "GR" (any case) for ANSI, anything else plain
// A line that is absent reads as empty; a number that does not parse is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

struct DoorSys {
  int com_port = 0;
  int32_t line_speed = 0;  // 0 for a local caller
  int32_t line_rate = 0;   // line 2 whatever the port (0 when not a number)
  uint8_t node_number = 0;
  std::string caller_name;
  int32_t seconds_left = 0;
  bool ansi = false;
};

// Parses the contents of a DOOR.SYS file.
DoorSys ParseDoorSys(std::string_view contents);

// What became of reading DOOR.SYS. A file that cannot be opened is the
// BBS's fault, shown as a start-up error; a read that fails once the file is
// open is an unrecoverable failure of the disk.
struct DoorSysRead {
  enum class Outcome { kRead, kNotOpened, kReadFailed };
  Outcome outcome = Outcome::kRead;
  int error = 0;  // the DOS error, when not read
};

// Reads `directory` + "DOOR.SYS" (plain concatenation) into `*door_sys`.
DoorSysRead ReadDoorSys(const platform::DriveMap& drives, std::string_view directory,
                        DoorSys* door_sys);

}  // namespace ks
