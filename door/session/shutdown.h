// The shut-down handler, which runs once at every end of the program.
//
// It draws the closing credits box (unless the fatal-error screen already
// did), shows an unrecoverable failure with its number, place and text,
// writes the exit line to the activity log and appends the log to the
// sysop's log file, and makes the semaphore SCANMSGS.SEM when messages were
// posted. It returns the exit code of the program.
#pragma once

#include "common/util/failure.h"
#include "door/session/session.h"

namespace ks {

// `failure` is the unrecoverable failure that ended the program, or null.
int ShutDown(Session& session, int exit_code, const DosFailure* failure);

}  // namespace ks
