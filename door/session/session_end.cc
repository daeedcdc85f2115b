#include "door/session/session_end.h"

#include "common/platform/directory.h"

namespace ks {

void CarrierLostHandler(Session& session) {
  session.Log('?', " Carrier lost!");
  session.terminal->LostCarrierEnd();
}

void InactivityHandler(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.SetColor(12);
  terminal.WriteLines("\r\n* Keyboard inactivity timeout!");
  if (session.setup.Get(SetupRec::TimeoutAction) != 0) {
    session.Log('?', " User timeout!");
  } else {
    session.Log('?', " User timeout!  Hanging up.");
    HangUp(session);
  }
  terminal.EndDoor();
}

void HangUp(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.SetCarrierWatch(false);
  terminal.SetDtr(false);
  session.clock.SleepMs(1000);
  terminal.SetDtr(true);
  session.clock.SleepMs(1000);
  terminal.SetCarrierWatch(true);
}

void ClearWorkDirectory(Session& session) {
  std::string temp_path = session.setup.Get(SetupRec::TempPath);
  std::string node = std::to_string(session.terminal->state().NodeNumber);
  session.Log('=', " Clearing temp directory \"" + temp_path + node + "\\*.*\"");
  // Whatever a reply packet left: files, links, fifos and directories. An
  // entry that cannot be removed is left for the next clearing.
  platform::ClearDirectory(session.drives, session.state.NodeWorkDir);
}

}  // namespace ks
