// The main menu: from the caller's door record to his leaving the door.
//
// RunMainMenu finds or creates the caller in USERS.KS, shows the banner,
// prepares his area selection (with the new-base notice), and then either
// runs the automatic upload and download of /U and /D or, after the pause and
// the door password, loops on the menu keys:
//   ?  expert mode: the menu display file; otherwise KS_MAIN.HLP and a pause
//   C  the configuration menu      D  download      U  upload
//   G  immediate logoff (only when AllowHangup)
//   X  toggle expert mode          Q  back to the BBS
#pragma once

#include <functional>

#include "door/session/session.h"

namespace ks {

// What the menu keys C, D and U run; a key whose action is not given does
// nothing.
struct MenuActions {
  std::function<void(Session&)> configure;
  std::function<void(Session&)> download;
  std::function<void(Session&)> upload;
};

void RunMainMenu(Session& session, const MenuActions& actions);

// The door password, asked before the first menu turn when the caller uses
// one for the door. Ends the visit through PasswordLimitEnd after
// MaxPasswordTries wrong answers.
void CheckDoorPassword(Session& session);

// The end after too many wrong passwords: the kick-out text, the work
// directory cleared, the log closed, EndDoor.
[[noreturn]] void PasswordLimitEnd(Session& session);

// The G key: hang up and end the program (exit code 0). The work directory
// is not cleared.
[[noreturn]] void ImmediateLogoff(Session& session);

}  // namespace ks
