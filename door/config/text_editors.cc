/*
 * Shows and edits three sets of short texts in the caller's user record. Keywords and filters
 * share RunListEditor, which is driven by a set of texts and a function that gives the field for a
 * number; macros have a loop of their own with help screens added. A pass clears the screen and
 * reads the values from the record again, so an edit shows up on the next pass. Both loops set the
 * terminal's allowed characters just before they read a text.
 */
#include "door/config/text_editors.h"

#include <string>

#include "common/util/file_name.h"
#include "common/util/text.h"
#include "door/terminal/terminal_state.h"

namespace ks {

namespace {

constexpr char kLowerHalf = '\xDC';  // 220
constexpr char kFullBlock = '\xDB';  // 219
constexpr char kUpperHalf = '\xDF';  // 223

// Whole minutes, rounded down: 119 seconds show as 1. It is worked out while the prompt is built,
// so the figure is renewed by a redraw and stands still while a key is awaited.
std::string MinutesText(Session& session) {
  return std::to_string(session.terminal->state().SecondsLeft / 60);
}

// Reads keys, upper-cased, until one of `keys`; writes it and two line ends.
char ReadChoice(Terminal& terminal, std::string_view keys) {
  for (;;) {
    const char key = UpperChar(terminal.GetKey());
    if (keys.find(key) == std::string_view::npos) continue;
    terminal.WriteLines(std::string(1, key), 2);
    return key;
  }
}

// The keyword and filter editors differ only in their texts and field.
struct ListEditor {
  const char* title;
  int before;
  int after;
  const char* intro;
  const char* number_lead;  // in front of each number
  const char* choose;
  const char* ask;
  bool clear_twice;
  // Gives the field for a number from 0 to 9; the listing calls it for all ten.
  StrField (*field)(int k);
};

void RunListEditor(Session& session, const ListEditor& editor) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  for (;;) {
    terminal.ClearScreen();
    if (editor.clear_twice) {
      terminal.WriteLines(" ");
      terminal.ClearScreen();
    }
    terminal.WritePiped(EditorTitleBox(editor.title, editor.before, editor.after));
    terminal.WritePiped("\r\n");
    terminal.WritePiped(editor.intro);
    for (int k = 0; k < 10; ++k) {
      const std::string value = user.Get(editor.field(k));
      terminal.WritePiped(std::string(editor.number_lead) + std::to_string(k) + "|08: ");
      if (value.empty()) {
        terminal.WritePiped("|08<undefined>");
      } else {
        terminal.WritePiped("|07");
        // The caller's own text stays out of WritePiped, which would take a sequence such as |12
        // in it for a colour code.
        terminal.WriteText(value);
      }
      terminal.WriteText("\r\n");
    }
    terminal.WritePiped("\r\n");
    terminal.WritePiped(editor.choose);
    terminal.WritePiped("|08(|15Q|08)|09uit\r\n\r\n");
    terminal.WritePiped("|08[|15" + MinutesText(session) +
                        "|07 mins.|08] |03Select (0-9,Q=Quit) |08: |15");
    const char key = ReadChoice(terminal, "0123456789Q");
    if (key == 'Q') return;
    const int k = key - '0';
    const StrField field = editor.field(k);
    const std::string old_value = user.Get(field);
    terminal.WritePiped(std::string(editor.ask) + std::to_string(k));
    terminal.WriteText("\r\n");
    terminal.WritePiped("|08: |15");
    terminal.WriteText(old_value);
    // The old text is preset for the input line, and what comes back replaces the field. An empty
    // result is stored too and is then listed as undefined.
    terminal.state().PresetInput = old_value;
    terminal.state().AllowedChars = PrintableAscii();
    const std::string typed = terminal.InputLine(static_cast<int>(field.capacity), true);
    terminal.WriteLines("", 2);
    user.Set(field, typed.substr(0, field.capacity));
    session.users.SaveUser();
  }
}

}  // namespace

// The box is 79 columns wide, 77 between two edge characters. The two blank counts and the title's
// length must add up to 77, or the right edge moves: 26 + 24 + 27 for the keywords title. Neither
// count may be negative, since it becomes a string length.
std::string EditorTitleBox(std::string_view title, int before, int after) {
  std::string box;
  box += std::string("|16|09") + kLowerHalf + "|16|09" + std::string(77, kLowerHalf) + "|16|01" +
         kLowerHalf + "\r\n";
  box += std::string("|16|09") + kFullBlock + "|17|15" + std::string(before, ' ') +
         std::string(title) + std::string(after, ' ') + "|16|08" + kFullBlock + "\r\n";
  box += std::string("|16|01") + kUpperHalf + "|16|08" + std::string(77, kUpperHalf) + "|16|08" +
         kUpperHalf + "\r\n";
  return box;
}

void KeywordsEditor(Session& session) {
  RunListEditor(
      session,
      {"Kovasend Keywords Editor", 26, 27,
       "|03You may define up to 10 keywords, with a maximum of 20 characters each.\r\n\r\n", "|15 ",
       "|08(|15#|08)|09 of keyword to edit\r\n", "|07Enter the new value for keyword #|15", true,
       &DoorUserRec::Keyword});
}

void FiltersEditor(Session& session) {
  RunListEditor(
      session, {"Kovasend Filters Editor", 27, 27,
                "|03You may define up to 10 filters, with a maximum of 20 characters each.\r\n\r\n",
                " |15", "|08(|15#|08)|09 of filter to edit\r\n",
                "|07Enter the new value for filter #|15", false, &DoorUserRec::Filter});
}

void MacrosEditor(Session& session) {
  Terminal& terminal = *session.terminal;
  DoorUserRec& user = session.users.user();
  const std::string menu_path = session.setup.Get(SetupRec::MenuPath);
  for (;;) {
    terminal.ClearScreen();
    terminal.WritePiped(EditorTitleBox("Kovasend Bundling Macro Editor", 23, 24));
    terminal.WritePiped("\r\n");
    terminal.WritePiped(
        "|03You may define up to 3 bundling macros for easy entry of your bundling "
        "commands.\r\n\r\n");
    for (int m = 1; m <= DoorUserRec::kMacros; ++m) {
      terminal.WritePiped("|15" + std::to_string(m) + "|08: |07");
      terminal.WriteText(user.Get(DoorUserRec::Macro(m)) + "\r\n");
    }
    terminal.WritePiped("\r\n");
    terminal.WritePiped("|08(|15#|08)|09 of macro to edit\r\n");
    terminal.WritePiped("|08(|15S|08)|09hort command listing\r\n");
    terminal.WritePiped("|08(|15D|08)|09etailed command listing\r\n");
    terminal.WritePiped("|08(|15Q|08)|09uit\r\n\r\n");
    terminal.WritePiped("|08[|15" + MinutesText(session) + "|07 mins.|08] " +
                        "|03Select (1-3,S,D,Q=Quit) |08: |15");
    // The digits must be kept in step with kMacros, which sets how many macros are listed above.
    const char key = ReadChoice(terminal, "123SDQ");
    if (key == 'Q') return;
    if (key == 'S' || key == 'D') {
      // The name is appended directly, so MenuPath must end with a separator. When the file does
      // not exist, the menu is simply drawn again.
      const std::string help = menu_path + (key == 'S' ? "KS_SHORT.HLP" : "KS_BUNDL.HLP");
      if (FileExists(session.drives, help)) terminal.ShowFile(help, false);
      continue;
    }
    // Macros count from 1, unlike the numbers of the list editors, so the digit goes to Macro as
    // it is.
    const int m = key - '0';
    const StrField field = DoorUserRec::Macro(m);
    terminal.WritePiped("|07Enter the new bundling command(s) for macro #|15" + std::to_string(m) +
                        "|07, or press [ENTER] to quit.");
    terminal.WriteText("\r\n");
    terminal.WritePiped("|08: |15");
    terminal.state().AllowedChars = PrintableAscii();
    const std::string typed = terminal.InputLine(static_cast<int>(field.capacity), true);
    terminal.WriteLines("", 2);
    user.Set(field, typed.substr(0, field.capacity));
    session.users.SaveUser();
  }
}

}  // namespace ks
