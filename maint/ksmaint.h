// KSMAINT: the sysop's maintenance of the door's files, run from the BBS's
// maintenance batch in the door's data directory (that of SETUP.KS,
// USERS.KS and DUPES.KS). It writes only to the local screen and takes no
// input.
//
// After the banner it reads SETUP.KS, USERS.KS, RENEGADE.DAT (whose host
// generation must be one the door knows, with host files that agree with
// it) and MBASES.DAT. It refuses to change anything while a node is in the
// door (door_in_use.h). It then finishes what a stopped run left undone
// (rename_plan.h), and runs NUKE, PACKDUPES and PACKSCAN as asked, in that
// order.
//
// Exit codes: 0 done, and after the syntax screen; 1 a node is in the door;
// 252 BBS files of no generation the door knows, or that disagree with it;
// a DOS error number when a file could not be read or written (203 when
// memory ran out), shown as a run-time error with the place it arose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/clock.h"
#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"

namespace ks {

inline constexpr int kMaintDone = 0;
inline constexpr int kMaintDoorInUse = 1;
inline constexpr int kMaintHostRefused = 252;

// Runs KSMAINT with the command-line `words` on the files of `directory`
// (a DOS directory ending in a backslash; empty: the current one). Returns
// the exit code.
int RunKsmaint(LocalScreen& screen, const platform::DriveMap& drives, std::string_view directory,
               const std::vector<std::string>& words, platform::Clock& clock);

}  // namespace ks
