#include "door/door_main.h"

#include <new>

#include "common/platform/directory.h"
#include "door/session/main_menu.h"
#include "door/session/program_end.h"
#include "door/session/session.h"
#include "door/session/session_end.h"
#include "door/session/shutdown.h"
#include "door/session/startup.h"

namespace ks {

namespace {

// The console before DOOR.SYS has been read: KOVASEND_CONSOLE when set, else
// standard output.
std::unique_ptr<platform::Console> StartupConsole() {
  std::string setting = platform::GetSetting("KOVASEND_CONSOLE");
  if (setting.empty()) return platform::Console::StandardOutput();
  return platform::Console::Open(setting, false);
}

// Steps 18 and 19 of a normal end: the work directory is cleared and the
// program ends with exit code 0.
[[noreturn]] void EndSession(Session& session) {
  ClearWorkDirectory(session);
  session.terminal->EndDoor();
}

}  // namespace

int RunDoor(const std::vector<std::string>& args, platform::Clock& clock) {
  Session session(clock);
  session.args = args;
  session.drives = platform::DriveMap::FromEnvironment();
  session.UseConsole(StartupConsole());
  try {
    StartDoor(session);
    OpenSession(session);
    RunMainMenu(session, MenuActions{});
    EndSession(session);
  } catch (const ProgramEnd& end) {
    return ShutDown(session, end.exit_code, nullptr);
  } catch (const DosFailure& failure) {
    return ShutDown(session, failure.number(), &failure);
  } catch (const std::bad_alloc&) {
    DosFailure failure(203, FailureLocation::Of(std::source_location::current()));
    return ShutDown(session, failure.number(), &failure);
  }
}

}  // namespace ks
