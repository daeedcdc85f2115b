// Feeds arbitrary bytes to the DOOR.SYS reader as the file's contents.
//
// The reader must take any file, and keep its promises: a COM port of one
// digit, no line speed without a port and none below 0, the caller's name as
// line 10 holds it, and the same answer for the file with CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/terminal/door_sys.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = ks::fuzz::InputBytes(data, size);
  const ks::DoorSys door_sys = ks::ParseDoorSys(file);
  Require(door_sys.com_port >= 0 && door_sys.com_port <= 9);
  Require(door_sys.line_speed >= 0);
  Require(door_sys.com_port != 0 || door_sys.line_speed == 0);
  Require(door_sys.caller_name.find('\n') == std::string::npos);

  // A DOS editor's line ends read the same as Unix ones.
  std::string dos;
  for (char c : file) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  if (file.find('\r') == std::string_view::npos) {
    const ks::DoorSys again = ks::ParseDoorSys(dos);
    Require(again.com_port == door_sys.com_port && again.line_speed == door_sys.line_speed &&
            again.node_number == door_sys.node_number &&
            again.caller_name == door_sys.caller_name &&
            again.seconds_left == door_sys.seconds_left && again.ansi == door_sys.ansi);
  }
  return 0;
}
