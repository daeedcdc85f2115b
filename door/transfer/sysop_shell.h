// Running the sysop's command interpreter from the door.
#pragma once

#include "door/session/session.h"

namespace ks {

// Runs COMSPEC (else SHELL, else /bin/sh) on the console, with the status
// line hidden and the console given back to the terminal's own mode
// meanwhile.
void RunSysopShell(Session& session);

}  // namespace ks
