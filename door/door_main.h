// The door program: start-up, the session and the shut-down handler.
#pragma once

#include <string>
#include <vector>

#include "common/platform/clock.h"

namespace ks {

// Runs the door with its command-line arguments (without the program name)
// and returns the exit code.
int RunDoor(const std::vector<std::string>& args, platform::Clock& clock);

}  // namespace ks
