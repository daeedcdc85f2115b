// KSMAINT: the maintenance of the door's files, in the current directory.
//   ksmaint NUKE=<days> PACKDUPES PACKSCAN   (any of them, in any order)
#include <string>
#include <vector>

#include "common/platform/clock.h"
#include "common/platform/console.h"
#include "common/platform/directory.h"
#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"
#include "maint/ksmaint.h"

int main(int argc, char** argv) {
  namespace platform = ks::platform;
  auto console = platform::Console::Open(platform::GetSetting("KOVASEND_CONSOLE"), true);
  ks::LocalScreen screen(console.get());
  const std::vector<std::string> words(argv + 1, argv + argc);
  return ks::RunKsmaint(screen, platform::DriveMap::FromEnvironment(), "", words,
                        platform::SystemClockInstance());
}
