#include "door/session/startup.h"

#include "common/doorfiles/setup_file.h"
#include "common/host/host_generation.h"
#include "common/host/host_load.h"
#include "common/host/host_texts.h"
#include "common/host/msg_base_list.h"
#include "common/platform/directory.h"
#include "common/platform/system_info.h"
#include "common/util/failure.h"
#include "common/util/file_name.h"
#include "common/util/local_writer.h"
#include "common/util/text.h"
#include "door/session/closing_box.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

// The caller's host user record, with start-up's own message for each way the
// read can fail (all of them end with exit code 0).
void ReadCallerRecord(Session& session) {
  const std::string& argument = session.args.empty() ? std::string() : session.args[0];
  int32_t number = TextNumber(argument);
  // A number that does not fit the 16-bit user number would wrap to another
  // user's record; it is refused like any other bad number.
  if (number < 1 || number > 65535) FatalError(session, "Error in parameter #1 (user number)", 0);
  session.state.UserNumber = static_cast<uint16_t>(number);

  HostUserLoad load = LoadHostUser(session.drives, session.host_config, session.state.UserNumber);
  switch (load.status) {
    case HostUserStatus::kLoaded:
      session.host_user = load.user;
      return;
    case HostUserStatus::kCannotName:
      FatalError(session, "Couldn't find USERS.DAT", 0);
    case HostUserStatus::kOpenFailed:
      FatalError(session, "Couldn't open USERS.DAT", 0);
    case HostUserStatus::kReadFailed:
      FatalError(session, "Couldn't read USERS.DAT", 0);
    case HostUserStatus::kCloseFailed:
      FatalError(session, "Couldn't close USERS.DAT", 0);
  }
}

// Ends the door before it writes any host file: the host's files are not of
// a generation the door knows, or they disagree. The log gets the problem
// under the node of DOOR.SYS when that can be read (node 0 otherwise).
[[noreturn]] void RefuseHost(Session& session, const std::string& problem) {
  if (!session.log.LogOpen()) {
    DoorSys door_sys;
    if (session.args.size() >= 2) ReadDoorSys(session.drives, session.args[1], &door_sys);
    session.log.OpenLog({door_sys.node_number, session.state.ShareLoaded,
                         platform::OperatingSystemName(), "", door_sys.caller_name,
                         session.state.AutoUpload, session.state.AutoDownload});
  }
  session.Log('!', " The BBS's files do not fit a release this door knows: " + problem);
  FatalError(session, problem, kHostRefusedExitCode);
}

}  // namespace

std::string SetupDirectory(const platform::DriveMap& drives, const std::string& kovasend,
                           const std::string& program_dir) {
  if (!kovasend.empty()) return AddBackslash(kovasend);
  if (platform::RegularFileExists(drives, SetupFileName(""))) return "";
  return program_dir;
}

void TakeOptions(Session& session) {
  for (size_t i = 2; i < session.args.size(); ++i) {
    const std::string& option = session.args[i];
    if (option.size() != 2 || (option[0] != '/' && option[0] != '-')) continue;
    char letter = static_cast<char>(option[1] & ~0x20);
    if (letter == 'D') session.state.AutoDownload = true;
    if (letter == 'U') session.state.AutoUpload = true;
  }
}

void FatalError(Session& session, std::string_view message, int code) {
  LocalScreen& screen = session.screen;
  screen.SetWindow(1, kScreenRows);
  screen.SetAttribute(7);
  screen.Clear();
  DrawClosingBox(screen);
  WriteLocal(screen,
             "|09\xFE |11Syntax - |03KOVASEND.EXE <user#> <DOOR.SYS path> [option(s)]\r\n\r\n");
  screen.SetAttribute(0x8C);
  screen.Write("\xFE ");
  screen.SetAttribute(4);
  screen.Write("Error (#" + std::to_string(code) + "): ");
  screen.SetAttribute(3);
  screen.Write(message);
  screen.Write("\r\n");
  screen.SetAttribute(7);
  session.state.ClosingBox = false;
  EndProgram(code);
}

void StartDoor(Session& session) {
  StartupState& state = session.state;
  // The local screen is reset to grey on black; POSIX has no
  // sharing modes, so files are always shared read/write, deny none.
  session.screen.SetAttribute(7);
  state.ClosingBox = true;
  state.ShareLoaded = true;

  // SETUP.KS.
  std::string setup_dir = SetupDirectory(session.drives, platform::GetSetting("KOVASEND"),
                                         platform::ProgramDirectory());
  std::string setup_name = SetupFileName(setup_dir);
  if (!platform::RegularFileExists(session.drives, setup_name))
    FatalError(session, "Couldn't find SETUP.KS", 1);
  CheckDos(LoadSetup(session.drives, setup_name, &session.setup));

  // RENEGADE.DAT and MBASES.DAT.
  HostConfigLoad host = LoadHostConfig(session.drives, session.setup.Get(SetupRec::RenegadePath));
  if (!host.problem.empty()) RefuseHost(session, host.problem);
  session.host_config = host.config;
  session.host_version = host.version_text;
  // The other host files are read only once they are found to be whole
  // records of that generation.
  const std::string sizes = CheckHostFileSizes(session.drives, session.host_config, kNoNodeFile, 0);
  if (!sizes.empty()) RefuseHost(session, sizes);
  CheckDos(OpenMessageBases(session.drives, session.host_config, &session.message_bases));

  // The caller's host user record and colour scheme.
  ReadCallerRecord(session);
  session.color_scheme = LoadColorScheme(session.drives, session.host_config, session.host_user);

  // The host's texts.
  session.host_texts = LoadHostTexts(session.drives, session.host_config);

  // Options, then the number of arguments.
  TakeOptions(session);
  if (session.args.size() < 2) FatalError(session, "Invalid number of parameters", 251);

  // DOOR.SYS.
  const std::string& door_sys_dir = session.args[1];
  DoorSysRead read = ReadDoorSys(session.drives, door_sys_dir, &session.door_sys);
  if (read.outcome == DoorSysRead::Outcome::kNotOpened)
    FatalError(session, "Unable to read DOOR.SYS from \"" + door_sys_dir + "\"", 250);
  if (read.outcome == DoorSysRead::Outcome::kReadFailed) RaiseFailure(read.error);

  // Nothing of the host's is written before its files have been found to
  // fit the generation chosen, and the caller's record to be the caller's.
  const std::string problem = CheckHostFiles(
      session.drives, session.host_config, session.host_user,
      {session.door_sys.node_number, session.state.UserNumber, session.door_sys.caller_name});
  if (!problem.empty()) RefuseHost(session, problem);
}

}  // namespace ks
