// The sysop's keys on the local keyboard while the door waits for a key:
//   Alt-C  chat with the caller      Alt-J  shell to the operating system
//   Alt-minus  take 5 minutes        Alt-=  give 5 minutes
#pragma once

#include "door/session/session.h"

namespace ks {

inline constexpr int kScanAltC = 46;
inline constexpr int kScanAltJ = 36;
inline constexpr int kScanAltMinus = 130;
inline constexpr int kScanAltEquals = 131;

// Called by the terminal layer with every local key. A key other than the
// extended-key prefix (0) is handed back as input; for the prefix the scan
// code that follows is acted on and 0 is returned, so the wait goes on.
int LocalKeyHandler(Session& session, int key);

// Acts on the scan code of an extended local key: shell and time keys; Alt-C
// opens the chat unless `in_chat`. Returns true for Alt-C.
bool SysopScanCode(Session& session, int scan_code, bool in_chat);

// The caller's time today changes by `minutes` (never below 0), in his host
// record and in the time left of this visit.
void AdjustTime(Session& session, int minutes);

// The sysop's shell: the shell texts around it, the local screen saved and
// restored.
void DosShell(Session& session);

}  // namespace ks
