/*
 * Ends the session after a transfer if the mode and the setup allow it. RunLogoffStep suspends the
 * idle limit in every case, and the mode byte doubles as the number of seconds handed to
 * CountDown, which polls the clock and the keyboard.
 */
#include "door/transfer/logoff.h"

#include <string>

#include "common/util/text.h"
#include "door/session/session_end.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;

// The countdown: true when it ran out or the caller pressed Enter, false at
// Escape.
bool CountDown(Session& session, int seconds) {
  Terminal& terminal = *session.terminal;
  platform::Clock& clock = session.clock;
  terminal.WritePiped("|09Logging off (<ESC>=Abort,<CR>=Logoff) : \r\n\r\n");
  const int64_t start = clock.MonotonicMs();
  int64_t shown = -1;
  for (;;) {
    const int64_t elapsed = clock.MonotonicMs() - start;
    if (elapsed >= int64_t{seconds} * 1000) return true;
    // At 2300 ms of 10 seconds this gives 10 - 2 = 8, and the wait below lasts 700 ms, up to the
    // next full second. Zero is never shown, as the check above returns first.
    const int64_t left = seconds - elapsed / 1000;
    // Padding the figure to three columns wipes the second digit of 10 when 9 follows.
    if (left != shown) {
      // The carriage return lets the next figure overwrite this one.
      terminal.WritePiped("|12" + PadRight(std::to_string(left), 3) + "\r");
      shown = left;
    }
    if (terminal.KeyWaiting()) {
      const char key = terminal.GetKey();
      if (key == kEnter) return true;
      if (key == kEscape) return false;
      continue;
    }
    terminal.GiveTimeSlice(static_cast<int>(1000 - elapsed % 1000));
  }
}

}  // namespace

void RunLogoffStep(Session& session, uint8_t mode) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  if (mode == kNoLogoff || session.setup.Get(SetupRec::AllowHangup) == 0) return;
  terminal.WriteLines("");
  if (mode != kImmediateLogoff && !CountDown(session, mode)) return;
  session.Log('=', " User logged off; dropping carrier.");
  HangUp(session);
  EndProgram(0);
}

}  // namespace ks
