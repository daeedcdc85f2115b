// kovasend <user#> <DOOR.SYS path> [option(s)]
#include <string>
#include <vector>

#include "common/platform/clock.h"
#include "door/door_main.h"

int main(int argc, char** argv) {
  // Skipping argv[0] drops the program name, so RunDoor gets the user number as args[0].
  std::vector<std::string> args(argv + 1, argv + argc);
  return ks::RunDoor(args, ks::platform::SystemClockInstance());
}
