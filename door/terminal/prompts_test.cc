/*
 * Runs the line input and the prompts against scripted keys and checks the result, the bytes
 * echoed and the screen. Keys are queued before the call, because the prompts block until they get
 * one. Where a prompt flushes its input first, the key is given a delay so that it arrives after
 * the flush. Plain rigs are used to compare raw bytes, ANSI rigs to look at rows, colours and the
 * cursor.
 */
#include <gtest/gtest.h>

#include "door/terminal/terminal.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::TerminalRig;

// The limit cases show that surplus keys are dropped without an echo, and that a tab at 8 of 10
// characters adds two blanks. Control-Y after a blank removes only that blank. The "not allowed"
// keys are split into two literals because the 'b' would otherwise be read as part of the hex
// escape.
TEST(InputLineTest, EditingKeys) {
  struct Case {
    const char* name;
    const char* keys;
    int max_length;
    bool upper_case;
    const char* result;
    const char* echo;
  } cases[] = {
      {"typed", "abc\r", 10, false, "abc", "abc"},
      {"backspace", "abc\b\r", 10, false, "ab", "abc\b \b"},
      {"backspace on empty", "\ba\r", 10, false, "a", "a"},
      {"control-x", "abc\x18xy\r", 10, false, "xy", "abc\b\b\b   \b\b\bxy"},
      {"control-y word", "ab cd\x19\r", 10, false, "ab", "ab cd\b\b\b   \b\b\b"},
      {"control-y one word", "abc\x19\r", 10, false, "", "abc\b\b\b   \b\b\b"},
      {"control-y after blank", "ab \x19\r", 10, false, "ab", "ab \b \b"},
      {"tab", "a\t\r", 10, false, "a     ", "a     "},
      {"tab up to the end", "abcdefgh\t\r", 10, false, "abcdefgh  ", "abcdefgh  "},
      {"full", "abcdef\r", 3, false, "abc", "abc"},
      {"full takes editing keys", "abcd\bx\r", 3, false, "abx", "abc\b \bx"},
      {"upper case", "aBz1\r", 10, true, "ABZ1", "ABZ1"},
      {"not allowed",
       "a\x01\x7f\xe9"
       "b\r",
       10, false, "ab", "ab"},
      {"zero length", "abc\r", 0, false, "", ""},
  };
  for (const Case& c : cases) {
    // A new rig for each case keeps leftover keys and echoed bytes from reaching the next one.
    TerminalRig rig(TerminalEmulation::kNone);
    rig.line->Receive(c.keys);
    EXPECT_EQ(rig.terminal.InputLine(c.max_length, c.upper_case), c.result) << c.name;
    EXPECT_EQ(rig.Sent(), c.echo) << c.name;
  }
}

TEST(InputLineTest, AllowedCharsPresetAndLengthLimit) {
  TerminalRig rig(TerminalEmulation::kNone);
  rig.terminal.state().AllowedChars = "0123456789";
  rig.terminal.state().PresetInput = "12";
  // The 'a' and the blank are not in the allowed digits, so only 3 and 4 join the preset.
  rig.line->Receive("a3 4\r");
  EXPECT_EQ(rig.terminal.InputLine(10, false), "1234");
  EXPECT_EQ(rig.Sent(), "34");  // the preset is not echoed
  EXPECT_EQ(rig.terminal.state().PresetInput, "");

  // InputLine leaves AllowedChars as it was set, so the digits must be replaced before letters can
  // be typed.
  rig.terminal.state().AllowedChars = PrintableAscii();
  rig.line->Receive(std::string(100, 'x') + "\r");
  // The asked-for 200 is clamped to 80, and the other 20 keys are ignored.
  EXPECT_EQ(rig.terminal.InputLine(200, false), std::string(80, 'x'));
}

// EchoChar replaces the typed characters even in plain mode; only when it is 0 does the mode
// decide. The returned text is the real one in every case.
TEST(InputLineTest, MaskedInputNeverEchoesInClear) {
  struct Case {
    char echo_char;
    InputEcho echo;
    const char* shown;
  } cases[] = {
      {0, InputEcho::kMasked, "***"},
      {'#', InputEcho::kMasked, "###"},
      {'#', InputEcho::kPlain, "###"},
      {0, InputEcho::kPlain, "pw1"},
  };
  for (const Case& c : cases) {
    TerminalRig rig(TerminalEmulation::kNone);
    rig.terminal.state().EchoChar = c.echo_char;
    rig.line->Receive("pw1\r");
    EXPECT_EQ(rig.terminal.InputLine(20, false, c.echo), "pw1");
    EXPECT_EQ(rig.Sent(), c.shown);
    // The screen must show the mask too, not just the bytes sent down the line.
    EXPECT_EQ(rig.Row(1), c.shown);
  }
}

// No Enter is sent: with the carrier watch off, the dropped line ends the input and the letters
// typed so far are returned.
TEST(InputLineTest, EndsWhenTheLineDrops) {
  TerminalRig rig(TerminalEmulation::kNone);
  rig.terminal.SetCarrierWatch(false);
  rig.line->Receive("ab");
  rig.line->DropCarrierAtMs(3000);
  EXPECT_EQ(rig.terminal.InputLine(10, false), "ab");
}

TEST(GetMenuKeyTest, HotkeysAndLineInput) {
  TerminalRig rig(TerminalEmulation::kNone);
  rig.terminal.state().AllowedChars = "QD\r";
  // The 'x' is not allowed and is passed over in silence; 'q' matches because it is raised to
  // upper case first.
  rig.line->Receive("xq");
  EXPECT_EQ(rig.terminal.GetMenuKey(true), 'Q');
  EXPECT_EQ(rig.Sent(), "\r\n");  // the key is not echoed

  rig.line->ClearSent();
  rig.line->Receive("d\r");
  EXPECT_EQ(rig.terminal.GetMenuKey(false), 'D');
  EXPECT_EQ(rig.Sent(), "D");
  // Enter alone leaves an empty line, which is reported as 0 rather than as a carriage return.
  rig.line->Receive("\r");
  EXPECT_EQ(rig.terminal.GetMenuKey(false), 0);
}

// "Go on? " fills columns 1 to 7, so the answer starts at column 8 and the cursor ends at 10 after
// "No" or 11 after "Yes". Other keys, such as 'x', are ignored, and Enter takes the default.
TEST(AskYesNoTest, AnswersAndWhatStaysOnTheScreen) {
  struct Case {
    char default_answer;
    const char* keys;
    char result;
    const char* row;
    int cursor_column;
  } cases[] = {
      {'Y', "N", 'N', "Go on? No", 10},  // on the blank after "No"
      {'Y', "x\r", 'Y', "Go on? Yes", 11}, {'Y', "y", 'Y', "Go on? Yes", 11},
      {'N', "n", 'N', "Go on? No", 10},    {'N', "Y", 'Y', "Go on? Yes", 11},
      {'N', "\r", 'N', "Go on? No", 10},
  };
  for (const Case& c : cases) {
    TerminalRig rig(TerminalEmulation::kAnsi);
    rig.line->Receive(c.keys, 100);  // after the question's flush
    EXPECT_EQ(rig.terminal.AskYesNo("Go on", c.default_answer, 3, 11), c.result) << c.keys;
    EXPECT_EQ(rig.Row(1), c.row) << c.keys;
    EXPECT_EQ(rig.terminal.CursorColumn(), c.cursor_column) << c.keys;
    // Column 1 belongs to the question and column 8 to the answer, so these two cells show that
    // each got its own colour.
    EXPECT_EQ(rig.screen.At(1, 1).attribute, 3);
    EXPECT_EQ(rig.screen.At(8, 1).attribute, 11);
  }
}

// Three backspaces return to the 'Y', "No " overwrites all three letters, and the last backspace
// puts the cursor right after "No".
TEST(AskYesNoTest, ChangingToNoLeavesABlankUnderTheCursor) {
  TerminalRig rig(TerminalEmulation::kNone);
  rig.line->Receive("N", 100);
  rig.terminal.AskYesNo("Delete", 'Y', 3, 11);
  EXPECT_EQ(rig.Sent(), "Delete? Yes\b\b\bNo \b");
}

// The first 'N' is already waiting and must be flushed. As the default is 'N' as well, a 'Y' can
// come only from the later key.
TEST(AskYesNoTest, WaitingKeysAreThrownAwayFirst) {
  TerminalRig rig(TerminalEmulation::kNone);
  rig.line->Receive("N");
  rig.line->Receive("Y", 1000);  // typed after the question
  EXPECT_EQ(rig.terminal.AskYesNo("Sure", 'N', 3, 11), 'Y');
}

// The prompt goes on row 2, is blanked there, and the closing line end leaves the cursor on row 3.
// The colour ends at 7 although the prompt set 14.
TEST(PauseKeyTest, PromptIsBlankedAndLeftBehind) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  HostTexts texts;
  texts.pause = "|14[Pause]";
  rig.terminal.SetRecords({nullptr, nullptr, &texts, nullptr, nullptr, nullptr});
  rig.terminal.WriteText("before");
  rig.line->Receive(" ");
  rig.terminal.PauseKey();
  EXPECT_EQ(rig.Row(1), "before");
  EXPECT_EQ(rig.Row(2), "");
  EXPECT_EQ(rig.terminal.CursorRow(), 3);
  EXPECT_EQ(rig.terminal.state().CurrentColor, 7);
  // The blanked row cannot show that the prompt was ever written, so the view's collected text is
  // searched for it.
  EXPECT_NE(rig.view.text().find("[Pause]"), std::string::npos);
}

}  // namespace
}  // namespace ks
