#include "door/transfer/sysop_shell.h"

#include "common/platform/directory.h"
#include "door/transfer/program_stage.h"

namespace ks {

void RunSysopShell(Session& session) {
  std::string shell = platform::GetSetting("COMSPEC");
  if (shell.empty()) shell = platform::GetSetting("SHELL");
  if (shell.empty()) shell = "/bin/sh";
  ProgramStage stage = StageOf(session);
  // The shell's own messages tell the sysop what went wrong; the door only
  // takes its screen back.
  RunProgram(stage, PlainCommandLine(shell), {"", ConsoleIo(session)});
}

}  // namespace ks
