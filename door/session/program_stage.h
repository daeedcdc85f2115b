// The door's side of running an external program, for this session.
#pragma once

#include "door/session/session.h"
#include "door/transfer/external_programs.h"

namespace ks {

// The terminal, screen, clock, log and console hand-over of the session.
ProgramStage StageOf(Session& session);

// The descriptors of the sysop's console (archivers and the shell) and of
// the caller's line (protocols).
platform::ProcessIo ConsoleIo(Session& session);
platform::ProcessIo LineIo(Session& session);

}  // namespace ks
