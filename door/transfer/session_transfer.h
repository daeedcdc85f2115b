// The session's side of the archivers and protocols: the caller's entries
// and the values their command lines need, and the door's side of a run.
#pragma once

#include "door/session/program_stage.h"
#include "door/session/session.h"
#include "door/transfer/external_programs.h"

namespace ks {

// A caller at the BBS machine itself (connection rate 0): his packets and
// replies lie in LocalDownloadPath and LocalUploadPath, nothing is sent.
inline bool LocalCaller(const Session& session) { return session.terminal->state().LineSpeed == 0; }

// Refers to the session's records; valid while the session lives.
TransferSetting TransferSettingOf(Session& session);

// Both halves of a run, for the transfer sessions.
struct SessionPrograms {
  explicit SessionPrograms(Session& session)
      : stage(StageOf(session)), setting(TransferSettingOf(session)) {}
  ProgramStage stage;
  TransferSetting setting;
};

}  // namespace ks
