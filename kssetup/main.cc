// KSSETUP: the sysop's tool for the door's SETUP.KS.
//
//   kssetup check FILE   checks the setup and the host BBS it names
//   kssetup --help       tells the commands
#include <iostream>
#include <string>

#include "common/platform/dos_path.h"
#include "kssetup/setup_check.h"

namespace {

constexpr const char* kUsage =
    "Usage: kssetup check FILE   check a SETUP.KS and the BBS it names\n"
    "       kssetup --help       show this text\n"
    "DOS drive letters in the files map to directories through KOVASEND_DRIVES.\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "check" && argc == 3) {
    return ks::CheckSetup(ks::platform::DriveMap::FromEnvironment(), argv[2], std::cout);
  }
  std::cerr << kUsage;
  return 2;
}
