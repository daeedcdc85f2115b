/*
 * Carries a visit from finding the caller's door record to closing the message bases and the user
 * file. RunMainMenu opens the record first, because the area selection, the password check and the
 * menu all read it through the shared Session. An automatic visit then runs its transfers
 * directly, while any other passes the password check and stays in MenuLoop until Q. Both paths
 * come back to the same closing steps. The password limit and the G key do not return, so they end
 * the program without reaching those steps.
 */
#include "door/session/main_menu.h"

#include "common/host/msg_title.h"
#include "common/util/file_name.h"
#include "common/util/ordered_work.h"
#include "door/session/banner.h"
#include "door/session/session_end.h"
#include "door/terminal/program_end.h"

namespace ks {

namespace {

DoorUserRec& DoorUser(Session& session) { return session.users.user(); }

// Reads the record afresh on each call, so a flag changed by ToggleExpert counts from the next
// menu turn.
bool UserFlag(Session& session, uint16_t flag) {
  return (DoorUser(session).Get(DoorUserRec::Flags) & flag) != 0;
}

// The two parts are joined as they stand, so MenuPath must bring its own trailing separator.
std::string MenuFile(Session& session, const char* name) {
  return session.setup.Get(SetupRec::MenuPath) + name;
}

// Finds the caller in USERS.KS, or makes his record after showing the help
// for new users.
void OpenDoorUser(Session& session) {
  std::string real_name = session.host_user.Get(HostUserRec::RealName);
  // The search goes by the real name in the host record, not by the host user number.
  bool is_new = session.users.OpenAndFindUser(session.drives, session.setup.Get(SetupRec::DoorPath),
                                              real_name);
  if (!is_new) return;
  session.terminal->ShowFile(MenuFile(session, "KS_NUSER.HLP"), false);
  session.users.CreateUser(session.host_user, session.state.UserNumber, session.setup);
}

// The new-base notice of the door's own selection file, or the progress line
// of the host's scan files.
void PrepareSelection(Session& session) {
  Terminal& terminal = *session.terminal;
  SelectionPlace place{session.drives, session.setup, session.host_config,
                       session.users.UserRecordNumber(), session.state.UserNumber};
  // This choice splits the whole function: the host's scan files get a progress line and no
  // notice, the door's own selection file gets a notice and no progress line.
  bool host_files = !ChooseOwnSelection(session.setup, DoorUser(session));
  int shown_percent = 0;
  if (host_files) terminal.WritePiped("|08\xFE |07Initializing base selections |03(0%)  ");
  std::vector<MsgBaseRec> announced = session.areas.PrepareAreaSelection(
      place, DoorUser(session), session.message_bases,
      [&session](const MsgBaseRec& base) { return session.CanRead(base); },
      [&](int percent) {
        // Draws only at multiples of 5, and once for each: 7 is passed over, and a second 10 in a
        // row changes nothing. Starting from 0 keeps the "(0%)" already on the line from being
        // drawn again.
        if (percent % 5 != 0 || percent == shown_percent) return;
        shown_percent = percent;
        terminal.EraseChars(6);
        std::string text = "(";
        text += std::to_string(percent);
        text += "%)";
        // The text is padded to 6 characters, the width of "(100%)", so the next EraseChars(6)
        // removes exactly what was written: "(5%)" gets two spaces. The inner min keeps the
        // unsigned subtraction from wrapping.
        terminal.WriteText(text + std::string(6 - std::min<size_t>(6, text.size()), ' '));
      });
  if (host_files) {
    terminal.WriteText("\r" + std::string(81, ' '));
    return;
  }
  if (announced.empty()) return;
  terminal.ClearScreen();
  terminal.WritePiped("|15Found new message bases: \r\n\r\n");
  for (const MsgBaseRec& base : announced) {
    std::string number = std::to_string(base.Get(MsgBaseRec::BaseNumber));
    // Right-aligns the number in 4 columns: 12 gets two leading spaces, and a number of five
    // digits gets none instead of wrapping the unsigned subtraction.
    terminal.WritePiped("|11" + std::string(4 - std::min<size_t>(4, number.size()), ' ') + number +
                        " |03");
    terminal.WriteText(StripBaseTitle(base) + "\r\n");
  }
  terminal.WritePiped(
      "\r\n|07The above NEW message area(s) were found.  Kovasend has determined that these\r\n"
      "message areas have been added to the BBS since the last time you were in\r\n"
      "Kovasend.  If you wish to download messages from any of them, please select\r\n"
      "them from the \"Choose message areas\" option in the configuration menu.\r\n");
}

void ToggleExpert(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.WriteLines("", 2);
  DoorUserRec& user = DoorUser(session);
  // The exclusive or flips the expert bit alone and leaves the other flags as they were. The
  // record is saved at once, so the choice holds even if the visit ends abruptly.
  uint16_t flags = user.Get(DoorUserRec::Flags) ^ DoorUserRec::kExpert;
  user.Set(DoorUserRec::Flags, flags);
  session.users.SaveUser();
  terminal.SetColor(9);
  terminal.WriteLines(
      (flags & DoorUserRec::kExpert) ? "Expert mode ENABLED." : "Expert mode DISABLED.", 2);
  terminal.PauseKey();
}

bool ShowMenuFile(Session& session) {
  std::string name = MenuFile(session, "KS_MAIN");
  // The name carries no extension, so the pattern accepts a menu file with any extension. With
  // none present nothing is shown, and MenuLoop goes on to its prompt.
  if (!FileExists(session.drives, name + ".*")) return false;
  session.terminal->ShowFile(name, true);
  return true;
}

// Each turn reads the expert flag again, shows the menu or the expert prompt, and acts on one key.
// Only Q returns; an unknown key, or one whose action is not given, just starts the next turn.
void MenuLoop(Session& session, const MenuActions& actions) {
  Terminal& terminal = *session.terminal;
  bool show_prompt = true;
  for (;;) {
    bool expert = UserFlag(session, DoorUserRec::kExpert);
    if (expert) {
      if (show_prompt) {
        terminal.WriteLines("", 1);
        terminal.WriteMci(session.setup.Get(SetupRec::MainExpertPrompt));
      }
    } else {
      ShowMenuFile(session);
      terminal.WriteMci(session.setup.Get(SetupRec::MainPrompt));
    }
    // Set back each turn, so the '?' key of expert mode holds back the prompt for one turn only.
    show_prompt = true;
    terminal.state().AllowedChars = PrintableAscii() + "\r";
    PrestartWorkers();  // while the caller reads the menu; once in a visit
    char key = terminal.GetMenuKey(UserFlag(session, DoorUserRec::kHotkeys));
    switch (key) {
      case '?':
        if (expert) {
          ShowMenuFile(session);
          show_prompt = false;
        } else if (FileExists(session.drives, MenuFile(session, "KS_MAIN.HLP"))) {
          terminal.ShowFile(MenuFile(session, "KS_MAIN.HLP"), false);
          terminal.PauseKey();
        }
        break;
      case 'C':
        if (actions.configure) actions.configure(session);
        break;
      case 'D':
        if (actions.download) actions.download(session);
        break;
      case 'U':
        if (actions.upload) actions.upload(session);
        break;
      case 'G':
        // With AllowHangup at 0 the key does nothing and the menu comes round again; otherwise
        // ImmediateLogoff does not return.
        if (session.setup.Get(SetupRec::AllowHangup) != 0) ImmediateLogoff(session);
        break;
      case 'X':
        ToggleExpert(session);
        break;
      case 'Q':
        return;
      default:
        break;
    }
  }
}

}  // namespace

// The record must be open before PrepareSelection and CheckDoorPassword, which read it. Idle
// handling is suspended during the preparation and resumed before the first pause or transfer.
void RunMainMenu(Session& session, const MenuActions& actions) {
  Terminal& terminal = *session.terminal;
  OpenDoorUser(session);
  terminal.SuspendIdle();
  ShowOpeningBanner(terminal);
  PrepareSelection(session);
  session.users.StampLastVisit(session.Now());
  session.areas.NumberReadableBases(
      session.message_bases, [&session](const MsgBaseRec& base) { return session.CanRead(base); });
  terminal.ResumeIdle();
  if (session.state.AutoUpload || session.state.AutoDownload) {
    // The workers are started ahead of the upload, so a visit with both options has them under way
    // before its download begins.
    if (session.state.AutoDownload) PrestartWorkers();
    if (session.state.AutoUpload && actions.upload) actions.upload(session);
    if (session.state.AutoDownload && actions.download) actions.download(session);
  } else {
    terminal.PauseKey();
    CheckDoorPassword(session);
    MenuLoop(session, actions);
  }
  session.message_bases.Close();
  session.users.CloseUsers();
}

void CheckDoorPassword(Session& session) {
  DoorUserRec& user = DoorUser(session);
  std::string password = user.Get(DoorUserRec::Password);
  // Two conditions must hold before anything is asked: the lowest bit of PasswordUsage is set and
  // a password is stored. A set bit with an empty password lets the caller through.
  if ((user.Get(DoorUserRec::PasswordUsage) & 1) == 0 || password.empty()) return;
  Terminal& terminal = *session.terminal;
  terminal.ClearScreen();
  session.Log('=', " Prompting user for password");
  terminal.SetColor(3);
  terminal.WriteLines(
      "You have chosen to use password verification inside the Kovasend door.  Please");
  terminal.WriteLines("enter the password you chose.", 2);
  int tries = 0;
  int max_tries = session.setup.Get(SetupRec::MaxPasswordTries);
  for (;;) {
    terminal.WritePiped("|09Password: |10");
    terminal.FlushInput();
    // The echo character is set for this one input and put back to 0 right after it, so later
    // input does not inherit it.
    terminal.state().EchoChar = session.host_texts.echo_char;
    std::string answer = terminal.InputLine(20, true, InputEcho::kMasked);
    terminal.state().EchoChar = 0;
    ++tries;
    if (answer == password) {
      terminal.WriteLines("", 2);
      return;
    }
    session.Log('?', " Invalid password");
    // A limit of 0 means unlimited tries. With a limit of 3, the third wrong answer makes tries 3
    // and ends the visit here, before "Try again" is written.
    if (max_tries != 0 && tries >= max_tries) PasswordLimitEnd(session);
    terminal.WritePiped("\r\n\r\n|12Wrong!  Try again.\r\n\r\n");
  }
}

void PasswordLimitEnd(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.SetColor(9);
  terminal.WriteLines("You have reached the maximum password attempts, and haven't entered the");
  terminal.WriteLines("correct password.  If you think there might be a problem, please let your");
  terminal.WriteLines("SysOp know", 2);
  terminal.PauseKey();
  session.Log('?', " Maximum password attempts reached.  Kicked user out of door.");
  // Clearing the directory writes a log line of its own, so it has to come before the log is
  // closed. The exit line is written here for the same reason: Log does nothing once the log is
  // closed.
  ClearWorkDirectory(session);
  session.Log('~', " Exiting with errorlevel 0");
  session.log.CloseAndAppendLog();
  terminal.EndDoor();
}

void ImmediateLogoff(Session& session) {
  Terminal& terminal = *session.terminal;
  // HangUp sleeps for two seconds in all, so idle handling is stopped first.
  terminal.SuspendIdle();
  terminal.WriteLines("", 1);
  session.Log('=', " User logged off; dropping carrier.");
  HangUp(session);
  EndProgram(0);
}

}  // namespace ks
