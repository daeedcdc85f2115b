#include "door/door_main.h"

#include <new>

#include "common/platform/directory.h"
#include "door/config/config_menu.h"
#include "door/session/main_menu.h"
#include "door/session/session.h"
#include "door/session/session_end.h"
#include "door/session/shutdown.h"
#include "door/session/startup.h"
#include "door/terminal/program_end.h"
#include "door/transfer/download.h"
#include "door/transfer/sysop_shell.h"
#include "door/transfer/upload.h"

namespace ks {

namespace {

// The console before DOOR.SYS has been read: KOVASEND_CONSOLE when set, else
// standard output.
std::unique_ptr<platform::Console> StartupConsole() {
  std::string setting = platform::GetSetting("KOVASEND_CONSOLE");
  if (setting.empty()) return platform::Console::StandardOutput();
  return platform::Console::Open(setting, false);
}

// A normal end: the work directory is cleared and the
// program ends with exit code 0.
[[noreturn]] void EndSession(Session& session) {
  ClearWorkDirectory(session);
  session.terminal->EndDoor();
}

// Runs the shut-down handler. A failure inside it (the log file cannot be
// written) ends the program at once with that failure's number: the handler
// does not run twice.
int EndWith(Session& session, int exit_code, const DosFailure* failure) {
  try {
    return ShutDown(session, exit_code, failure);
  } catch (const DosFailure& late) {
    return late.number();
  }
}

}  // namespace

int RunDoor(const std::vector<std::string>& args, platform::Clock& clock) {
  Session session(clock);
  session.args = args;
  session.drives = platform::DriveMap::FromEnvironment();
  session.UseConsole(StartupConsole());
  session.sysop_shell = RunSysopShell;
  try {
    StartDoor(session);
    OpenSession(session);
    RunMainMenu(
        session,
        MenuActions{.configure = ConfigurationMenu, .download = Download, .upload = Upload});
    EndSession(session);
  } catch (const ProgramEnd& end) {
    return EndWith(session, end.exit_code, nullptr);
  } catch (const DosFailure& failure) {
    return EndWith(session, failure.number(), &failure);
  } catch (const std::bad_alloc&) {
    DosFailure failure(203, FailureLocation::Of(std::source_location::current()));
    return EndWith(session, failure.number(), &failure);
  }
}

}  // namespace ks
