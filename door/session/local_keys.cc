/*
 * Handles the sysop's special keys while the door waits for the caller. A zero key leads
 * LocalKeyHandler to fetch the scan code and pass it to SysopScanCode, which picks chat, shell or
 * a time change. All of them work on the shared Session, so its terminal must exist first.
 */
#include "door/session/local_keys.h"

#include <algorithm>

#include "common/host/host_update.h"
#include "door/session/chat.h"

namespace ks {

int LocalKeyHandler(Session& session, int key) {
  if (key != 0) return key;
  Terminal& terminal = *session.terminal;
  // A prefix with no scan code waiting is dropped, so no read is tried without a key.
  if (terminal.LocalKeyWaiting()) SysopScanCode(session, terminal.ReadLocalKey(), false);
  return 0;
}

bool SysopScanCode(Session& session, int scan_code, bool in_chat) {
  switch (scan_code) {
    case kScanAltC:
      if (!in_chat) Chat(session);
      return true;
    case kScanAltJ:
      DosShell(session);
      return false;
    case kScanAltMinus:
      AdjustTime(session, -5);
      return false;
    case kScanAltEquals:
      AdjustTime(session, 5);
      return false;
    default:
      return false;
  }
}

void AdjustTime(Session& session, int minutes) {
  HostUserRec& user = session.host_user;
  // With 3 minutes left, -5 gives -2, raised to 0; the upper cap of 32767 keeps the int16_t cast
  // from wrapping.
  int today = std::max(0, user.Get(HostUserRec::TimeLeftToday) + minutes);
  user.Set(HostUserRec::TimeLeftToday, static_cast<int16_t>(std::min(today, 32767)));
  // A failed save leaves only this visit's time changed, as the host would.
  SaveHostUser(session.drives, session.host_config, session.state.UserNumber, &user, 0);
  TerminalState& state = session.terminal->state();
  // Session::Passes recomputes TimeLeftToday from SecondsLeft, so changing the record alone would
  // not last. The 64-bit sum cannot overflow before it is clamped.
  int64_t seconds = int64_t{state.SecondsLeft} + int64_t{minutes} * 60;
  state.SecondsLeft = static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, INT32_MAX));
}

void DosShell(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.WriteMci(session.host_texts.shell + "\r\n");
  LocalScreen::Saved saved = session.screen.Save();
  if (session.sysop_shell) session.sysop_shell(session);
  session.screen.Restore(saved);
  // Only generation A has a text for the return; the others show nothing.
  if (!session.host_texts.shell_return.empty()) {
    terminal.WriteMci(session.host_texts.shell_return + "\r\n");
  }
}

}  // namespace ks
