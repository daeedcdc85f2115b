// SETCONV: converts the setup files of the first layout in the current
// directory. It takes no arguments.
#include "common/platform/clock.h"
#include "common/platform/console.h"
#include "common/platform/directory.h"
#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"
#include "setconv/key_source.h"
#include "setconv/setconv.h"

int main() {
  namespace platform = ks::platform;
  auto console = platform::Console::Open(platform::GetSetting("KOVASEND_CONSOLE"), true);
  ks::LocalScreen screen(console.get());
  ks::ConsoleKeys keys(*console);
  return ks::RunSetconv(screen, keys, platform::DriveMap::FromEnvironment(), "");
}
