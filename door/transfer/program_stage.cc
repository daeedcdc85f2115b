/*
 * Binds a session to what a program run needs. The stage's callbacks keep a reference to the
 * session and a plain pointer to its console, so the stage must not outlive either. Without a
 * console, releasing and reclaiming do nothing and ConsoleIo returns default descriptors.
 */
#include "door/transfer/program_stage.h"

namespace ks {

ProgramStage StageOf(Session& session) {
  platform::Console* console = session.console.get();
  return ProgramStage{*session.terminal,
                      session.screen,
                      session.clock,
                      session.drives,
                      [&session](char marker, std::string_view text) { session.Log(marker, text); },
                      [console] {
                        if (console) console->Release();
                      },
                      [console] {
                        if (console) console->Reclaim();
                      }};
}

platform::ProcessIo ConsoleIo(Session& session) {
  if (!session.console) return {};
  int out = session.console->out_fd();
  return {session.console->key_fd(), out, out};
}

platform::Line* ProtocolLine(Session& session) {
  return session.terminal ? session.terminal->line() : nullptr;
}

}  // namespace ks
