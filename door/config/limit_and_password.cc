/*
 * Two dialogues that check what was typed before they touch the user record, so a refused entry
 * leaves it as it was. Both change the terminal's input state for their own question and put it
 * back before going on, because that state is shared with the screens that follow.
 */
#include "door/config/limit_and_password.h"

#include <string>

#include "common/util/date_time.h"
#include "common/util/text.h"
#include "door/terminal/terminal_state.h"

namespace ks {

void SetMessageLimit(Session& session) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  terminal.WriteLines("", 2);
  terminal.WritePiped(
      "|07This option limits the maximum number of messages Kovasend will bundle in your\r\n");
  terminal.WritePiped("|07mail packet.\r\n\r\n");
  terminal.WritePiped("|03Current value: ");
  const int32_t limit = user.Get(DoorUserRec::MessageLimit);
  terminal.WritePiped(limit == 0 ? std::string("|11Disabled\r\n\r\n")
                                 : "|11" + NumberText(limit) + "\r\n\r\n");
  terminal.WritePiped("|09Enter the new maximum message (0=No Limit) |01: |15");
  terminal.state().AllowedChars = "1234567890";
  const std::string typed = terminal.InputLine(5, true);
  terminal.state().AllowedChars = PrintableAscii();
  terminal.WriteLines("", 2);
  // An empty line gives a negative number here, not 0, so pressing Enter is refused instead of
  // removing the limit. Five digits hold the value to 99999 at most.
  const int32_t value = TextNumber(typed);
  if (value < 0) {
    terminal.SetColor(12);
    terminal.WriteLines("Illegal value, aborted.", 2);
    DelayMs(session.clock, 1000);
    return;
  }
  user.Set(DoorUserRec::MessageLimit, value);
  session.users.SaveUser();
}

void SetPassword(Session& session) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  const size_t length = DoorUserRec::Password.capacity;
  terminal.WritePiped("\r\n\r\n|09Please enter a password: |11");
  terminal.state().AllowedChars = PrintableAscii();
  terminal.state().EchoChar = session.host_texts.echo_char;
  const std::string first =
      terminal.InputLine(static_cast<int>(length), true, InputEcho::kMasked).substr(0, length);
  terminal.WritePiped("\r\n|09Please re-enter the password: |11");
  const std::string second =
      terminal.InputLine(static_cast<int>(length), true, InputEcho::kMasked).substr(0, length);
  // Cleared before the comparison, so that the refusal and the success path both leave with it
  // reset.
  terminal.state().EchoChar = 0;
  terminal.WriteLines("", 1);
  // Two empty entries are equal, so emptiness needs a test of its own.
  if (first != second || first.empty()) {
    terminal.WritePiped("|12Passwords did not match or invalid password!  Aborting.");
    DelayMs(session.clock, 2000);
    return;
  }
  user.Set(DoorUserRec::Password, first);
  terminal.WritePiped("|10Your password has been changed; please make a note of it.\r\n\r\n");
  terminal.WritePiped("|09Please select the method of verification to use.\r\n\r\n");
  terminal.WritePiped("|01[|11D|01]|03oor only\r\n");
  terminal.WritePiped("|01[|11R|01]|03eader only\r\n");
  terminal.WritePiped("|01[|11B|01]|03oth\r\n\r\n");
  terminal.WritePiped("|09Selection (Q=Disable) : |15");
  char key = 0;
  for (;;) {
    key = UpperChar(terminal.GetKey());
    if (key == 'B' || key == 'D' || key == 'Q' || key == 'R') break;
  }
  terminal.WriteLines(std::string(1, key), 2);
  // D is 1 and R is 2; B is 3, their sum. Q stores 0 while the new password stays in the record.
  // The save below covers both fields.
  user.Set(DoorUserRec::PasswordUsage, key == 'D' ? 1 : key == 'R' ? 2 : key == 'B' ? 3 : 0);
  session.users.SaveUser();
}

}  // namespace ks
