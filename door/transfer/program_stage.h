// The door's side of running an external program, for this session.
#pragma once

#include "door/session/session.h"
#include "door/transfer/external_programs.h"

namespace ks {

// The terminal, screen, clock, log and console hand-over of the session.
ProgramStage StageOf(Session& session);

// The descriptors of the sysop's console (archivers and the shell).
platform::ProcessIo ConsoleIo(Session& session);
// The caller's line (protocols); null for a local caller.
platform::Line* ProtocolLine(Session& session);

}  // namespace ks
