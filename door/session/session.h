// The state of one door session: the loaded records, the start-up state, the
// local screen and the console, and the platform services the modules use.
//
// One instance lives for the whole run; the modules consult it by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/doorfiles/area_selection.h"
#include "common/doorfiles/door_users.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/color_scheme_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_node_rec.h"
#include "common/host/host_texts.h"
#include "common/host/host_user_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/clock.h"
#include "common/platform/console.h"
#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"
#include "common/util/record_file.h"
#include "door/session/activity_log.h"
#include "door/session/startup_state.h"
#include "door/terminal/door_sys.h"
#include "door/terminal/local_keyboard.h"
#include "door/terminal/terminal.h"

namespace ks {

struct Session {
  explicit Session(platform::Clock& clock_in) : clock(clock_in), log(setup, drives, clock_in) {}

  platform::Clock& clock;
  platform::DriveMap drives;
  std::unique_ptr<platform::Console> console;
  LocalScreen screen;

  std::vector<std::string> args;  // the command line without the program name
  StartupState state;
  SetupRec setup;
  // The host's records, bound to generation A until start-up has read
  // RENEGADE.DAT and chosen the host's generation.
  HostConfigRec host_config{GenerationA()};
  HostUserRec host_user{GenerationA()};
  ColorSchemeRec color_scheme;
  HostTexts host_texts;
  MsgBaseFile message_bases;  // MBASES.DAT, open for the whole session
  DoorSys door_sys;
  HostNodeRec host_node{GenerationA()};
  std::string host_version;  // the host's version text, where it keeps one

  // The terminal layer, made once the console is settled (after DOOR.SYS).
  std::unique_ptr<LocalKeyboard> keyboard;
  std::unique_ptr<Terminal> terminal;
  ActivityLog log;

  // The caller's door record (USERS.KS) and area selection, from the main
  // menu's opening on.
  DoorUsers users;
  AreaSelection areas;

  // Runs the sysop's command interpreter (Alt-J), set by the door program:
  // running programs is the business of a layer above the session. Empty:
  // Alt-J shows its texts and runs nothing.
  std::function<void(Session&)> sysop_shell;

  // Writes a line to the activity log (nothing while it is not open).
  void Log(char marker, std::string_view text) { log.LogLine(marker, text); }

  // Whether the caller passes an access condition now. The first use in a
  // visit of each letter that only the BBS knows at run time is logged.
  bool Passes(std::string_view condition);
  // Whether the caller may read a message base (its ReadCondition).
  bool CanRead(const MsgBaseRec& base);
  // The present time as seconds since 1970.
  int32_t Now();

  // Shows the local screen on `console` from now on.
  void UseConsole(std::unique_ptr<platform::Console> next);

 private:
  std::string guessed_letters_;  // run-time condition letters logged so far
};

}  // namespace ks
