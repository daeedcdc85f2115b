// Start-up after DOOR.SYS: from the caller's names to the activity log.
#include "common/host/host_load.h"
#include "common/platform/directory.h"
#include "common/platform/line.h"
#include "common/platform/system_info.h"
#include "door/session/local_keys.h"
#include "door/session/session_end.h"
#include "door/session/startup.h"

namespace ks {

namespace {

// The console once DOOR.SYS is read: KOVASEND_CONSOLE keeps the one it named,
// and a file or pipe takes its keys from standard input unless that is the
// caller's line. Without it a local session shows the screen on standard
// input and output, and a remote session whose line is standard input and
// output has none.
void SettleConsole(Session& session, bool local, const std::string& line_setting) {
  bool line_on_stdio = line_setting.empty() || line_setting == "stdio" || line_setting == "telnet";
  bool keys_on_stdin = local || !line_on_stdio;
  if (platform::GetSetting("KOVASEND_CONSOLE").empty()) {
    session.UseConsole(platform::Console::Open("", keys_on_stdin));
  } else if (keys_on_stdin) {
    session.console->TakeKeysFromStandardInput();
  }
  session.keyboard = std::make_unique<ConsoleKeyboard>(*session.console);
}

TerminalEmulation EmulationOf(const HostUserRec& user) {
  uint8_t flags = user.Get(HostUserRec::Flags2);
  if (flags & HostUserRec::kAvatar) return TerminalEmulation::kAvatar;
  if (flags & HostUserRec::kAnsi) return TerminalEmulation::kAnsi;
  return TerminalEmulation::kNone;
}

}  // namespace

void OpenSession(Session& session) {
  StartupState& state = session.state;
  const DoorSys& door_sys = session.door_sys;
  bool local = door_sys.line_speed == 0;
  std::string line_setting = platform::GetSetting("KOVASEND_LINE");
  SettleConsole(session, local, line_setting);
  session.terminal =
      std::make_unique<Terminal>(session.screen, session.clock, session.keyboard.get());
  Terminal& terminal = *session.terminal;
  terminal.SetRecords({&session.host_user, &session.host_config, &session.host_texts,
                       &session.color_scheme, &session.setup, &session.drives});
  terminal.ApplyDoorSys(door_sys);

  // The host user record decides the names and the emulation.
  const HostUserRec& user = session.host_user;
  terminal.SetCallerNames(user.Get(HostUserRec::Name).substr(0, 35),
                          user.Get(HostUserRec::RealName).substr(0, 35));
  terminal.state().Emulation = EmulationOf(user);

  // The caller's line and the status line.
  std::unique_ptr<platform::Line> line;
  if (!local) {
    platform::LineResult opened = platform::OpenLine(line_setting, door_sys.line_speed);
    if (!opened.line) {
      platform::ReportLineFailure(line_setting, opened.error);
      FatalError(session, "Unable to initialize FOSSIL driver", 250);
    }
    line = std::move(opened.line);
  }
  if (!terminal.OpenLine(std::move(line), kScreenRows))
    FatalError(session, "Unable to initialize FOSSIL driver", 250);

  // The door's handlers and the inactivity limit.
  terminal.handlers().CarrierLost = [&session] { CarrierLostHandler(session); };
  terminal.handlers().Inactivity = [&session] { InactivityHandler(session); };
  terminal.handlers().LocalKey = [&session](int key) { return LocalKeyHandler(session, key); };
  terminal.state().IdleLimit =
      static_cast<uint16_t>(session.setup.Get(SetupRec::InactivityMinutes) * 60);

  // The node record.
  session.host_node =
      LoadHostNode(session.drives, session.host_config, terminal.state().NodeNumber);

  // The node's work directory. A failure to make it shows at the
  // first file operation in it.
  state.NodeWorkDir =
      session.setup.Get(SetupRec::TempPath) + std::to_string(terminal.state().NodeNumber) + "\\";
  if (!platform::DirectoryExists(session.drives, state.NodeWorkDir))
    platform::MakeDirectory(session.drives, state.NodeWorkDir);

  // The activity log.
  session.log.OpenLog({terminal.state().NodeNumber, state.ShareLoaded,
                       platform::OperatingSystemName(), user.Get(HostUserRec::RealName),
                       user.Get(HostUserRec::Name), state.AutoUpload, state.AutoDownload});
  std::string host = " BBS files of generation " + std::string(session.host_config.profile().name);
  if (!session.host_version.empty()) host += ", version " + session.host_version;
  session.Log('~', host);
}

}  // namespace ks
