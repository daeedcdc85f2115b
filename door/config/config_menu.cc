/*
 * Shows the prompt, waits for one key and runs the screen or toggle that belongs to it, then
 * starts over until "Q". The flags for expert mode and hotkeys are read afresh from the caller's
 * record on each pass, so a toggle made here works from the next prompt on. The loop saves nothing
 * itself; the called functions must do that.
 */
#include "door/config/config_menu.h"

#include <string>

#include "common/util/file_name.h"
#include "door/config/area_selection_screen.h"
#include "door/config/config_toggles.h"
#include "door/config/configuration_summary.h"
#include "door/config/lastread.h"
#include "door/config/limit_and_password.h"
#include "door/config/slot_menus.h"
#include "door/config/text_editors.h"
#include "door/session/main_menu.h"
#include "door/terminal/terminal_state.h"

namespace ks {

namespace {

// The name is joined straight to the path, so MenuPath has to end in its own separator.
std::string MenuFile(Session& session, const char* name) {
  return session.setup.Get(SetupRec::MenuPath) + name;
}

void ShowMenuFile(Session& session) {
  const std::string name = MenuFile(session, "KS_CFG");
  // The name is given without an extension: the pattern finds a file with whichever one exists,
  // and ShowFile gets the bare name.
  if (FileExists(session.drives, name + ".*")) session.terminal->ShowFile(name, true);
}

}  // namespace

void ConfigurationMenu(Session& session) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  bool show_prompt = true;
  for (;;) {
    terminal.ResumeIdle();
    const bool expert = user.HasFlag(DoorUserRec::kExpert);
    if (expert) {
      // Skipped for one pass after "?" in expert mode, where the menu file just shown takes the
      // prompt's place.
      if (show_prompt) {
        terminal.WriteLines("", 1);
        terminal.WriteMci(session.setup.Get(SetupRec::ConfigExpertPrompt));
      }
    } else {
      ShowMenuFile(session);
      terminal.WriteMci(session.setup.Get(SetupRec::ConfigPrompt));
    }
    // Enter is let through as well; it matches no case below, so it only brings the prompt back.
    terminal.state().AllowedChars = PrintableAscii() + "\r";
    const char key = terminal.GetMenuKey(user.HasFlag(DoorUserRec::kHotkeys));
    terminal.state().AllowedChars = PrintableAscii();
    // Set before the key is handled, so that only the "?" case can turn the prompt off, and for a
    // single pass.
    show_prompt = true;
    switch (key) {
      case '?':
        if (expert) {
          ShowMenuFile(session);
          show_prompt = false;
        } else if (FileExists(session.drives, MenuFile(session, "KS_CFG.HLP"))) {
          terminal.ShowFile(MenuFile(session, "KS_CFG.HLP"), false);
          terminal.PauseKey();
        }
        break;
      case 'A':
        ArchiverMenu(session);
        break;
      case 'B':
        ToggleSetting(session, ConfigToggle::kOwnMessages);
        break;
      case 'C':
        AreaSelectionScreen(session);
        break;
      case 'D':
        ToggleSetting(session, ConfigToggle::kNukeEmail);
        break;
      case 'F':
        FiltersEditor(session);
        break;
      case 'G':
        // When hanging up is not allowed the key does nothing, as with an unknown one.
        if (session.setup.Get(SetupRec::AllowHangup) != 0) ImmediateLogoff(session);
        break;
      case 'H':
        ToggleSetting(session, ConfigToggle::kHotkeys);
        break;
      case 'K':
        KeywordsEditor(session);
        break;
      case 'L':
        SetMessageLimit(session);
        break;
      case 'M':
        MacrosEditor(session);
        break;
      case 'N':
        ToggleSetting(session, ConfigToggle::kNumericExtensions);
        break;
      case 'P':
        ProtocolMenu(session);
        break;
      case 'Q':
        return;
      case 'R':
        ResetByDays(session);
        break;
      case 'S':
        SetPassword(session);
        break;
      case 'T':
        TogglePacketFormat(session);
        break;
      case 'U':
        OwnAreaConfiguration(session);
        break;
      case 'V':
        ShowCurrentConfiguration(session);
        break;
      case 'X':
        ToggleSetting(session, ConfigToggle::kExpert);
        break;
      default:
        break;
    }
    terminal.ResumeIdle();
  }
}

}  // namespace ks
