/*
 * Drives a Terminal over a fake clock, line and keyboard, and compares what the caller received
 * with what the local screen and its transcript show. Most tests use TerminalRig, which opens the
 * session in its constructor; the first three build a bare Terminal to check what happens before
 * or during opening. Tests that end the door catch ProgramEnd, as the ending calls never return
 * normally.
 */
#include "door/terminal/terminal.h"

#include <gtest/gtest.h>

#include "door/terminal/program_end.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::TerminalRig;

TEST(TerminalTest, NothingIsOutputBeforeTheLineIsOpen) {
  fixture::FakeClock clock;
  LocalScreen screen;
  Terminal terminal(screen, clock);
  terminal.WriteText("hello");
  terminal.ClearScreen();
  EXPECT_EQ(screen.At(1, 1).character, ' ');
}

TEST(TerminalTest, RemoteCallerNeedsALine) {
  fixture::FakeClock clock;
  LocalScreen screen;
  Terminal terminal(screen, clock);
  terminal.state().LineSpeed = 2400;
  // The refused call leaves the terminal unopened, so the same object can be opened as a local one
  // below.
  EXPECT_FALSE(terminal.OpenLine(nullptr, 25));
  terminal.state().LineSpeed = 0;
  EXPECT_TRUE(terminal.OpenLine(nullptr, 25));
}

TEST(TerminalTest, DoorSysValuesAreTaken) {
  fixture::FakeClock clock;
  LocalScreen screen;
  Terminal terminal(screen, clock);
  DoorSys door_sys;
  // Any port but 0 keeps the line speed; with port 0 the speed would be taken as 0.
  door_sys.com_port = 2;
  door_sys.line_speed = 19200;
  door_sys.node_number = 3;
  door_sys.seconds_left = 1234;
  door_sys.ansi = true;
  terminal.ApplyDoorSys(door_sys);
  EXPECT_EQ(terminal.state().ComPort, 2);
  EXPECT_EQ(terminal.state().LineSpeed, 19200);
  EXPECT_EQ(terminal.state().NodeNumber, 3);
  EXPECT_EQ(terminal.state().SecondsLeft, 1234);
  EXPECT_EQ(terminal.state().Emulation, TerminalEmulation::kAnsi);
}

TEST(TerminalTest, TextGoesToBothSidesWithLineEnds) {
  TerminalRig rig;
  rig.terminal.WriteLines("one", 2);
  // Goes to the line only, which is why "two" is missing from the transcript.
  rig.terminal.WriteRemote("two", 1);
  rig.terminal.EraseChars(2);
  EXPECT_EQ(rig.Sent(), "one\r\n\r\ntwo\r\n\b\b  \b\b");
  EXPECT_EQ(rig.view.text(), "one\r\n\r\n\b\b  \b\b");
  EXPECT_EQ(rig.Row(1), "one");
}

TEST(TerminalTest, BellSoundsLocallyOnlyWithoutARemoteLine) {
  TerminalRig remote;
  remote.terminal.WriteText("a\ab");
  EXPECT_EQ(remote.Sent(), "a\ab");
  EXPECT_EQ(remote.view.text(), "ab");

  TerminalRig local(TerminalEmulation::kAnsi, false);
  local.terminal.WriteText("a\ab");
  EXPECT_EQ(local.view.text(), "a\ab");
}

// Every colour, cursor and clear operation, for each emulation.
void RunEveryOperation(Terminal& terminal) {
  terminal.SetColor(0x9E);
  terminal.SetForeground(12);
  terminal.SetBackground(3);
  terminal.GotoXY(10, 5);
  terminal.MoveCursor(2, CursorDirection::kUp);
  terminal.ClearToEol();
  // Both colour codes are consumed, so a plain caller receives just "yellowx".
  terminal.WritePiped("|14yellow|17|24x");
  // The rig sets no records, so %UN reads as empty. The form feed clears the screen, and
  // ClearScreen does so again: two form feeds in all.
  terminal.WriteMci("^3%UN|05\f");
  terminal.ClearScreen();
}

TEST(TerminalTest, PlainCallersGetNoEscapeBytesAndNoLocalColours) {
  TerminalRig rig(TerminalEmulation::kNone);
  RunEveryOperation(rig.terminal);
  EXPECT_EQ(rig.Sent().find('\x1b'), std::string::npos);
  EXPECT_EQ(rig.Sent().find('\x16'), std::string::npos);
  EXPECT_EQ(rig.Sent(), "yellowx\f\f");
  EXPECT_EQ(rig.screen.attribute(), 7);
}

TEST(TerminalTest, AnsiCallersGetTheSequences) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.SetColor(0x9E);
  rig.terminal.GotoXY(10, 5);
  rig.terminal.MoveCursor(2, CursorDirection::kUp);
  rig.terminal.ClearToEol();
  rig.terminal.ClearScreen();
  // 0x9E is blink (5), background 1 (blue, 44) and foreground 14, sent as bold (1) with yellow
  // (33). The cursor sequence names the row before the column.
  EXPECT_EQ(rig.Sent(), "\x1b[0;1;5;33;44m\x1b[5;10H\x1b[2A\x1b[K\x1b[2J\x1b[H");
  EXPECT_EQ(rig.screen.attribute(), 0x9E);
}

TEST(TerminalTest, AvatarCallersGetAvatarCodes) {
  TerminalRig rig(TerminalEmulation::kAvatar);
  rig.terminal.SetColor(0x9E);
  rig.terminal.GotoXY(10, 5);
  rig.terminal.MoveCursor(2, CursorDirection::kUp);
  rig.terminal.ClearToEol();
  rig.terminal.ClearScreen();
  // The colour goes out without its top bit, 0x9E as 0x1E, and blink follows as its own code, 22
  // 2. Moving up two rows repeats 22 3, since that code moves one row.
  EXPECT_EQ(rig.Sent(), std::string({22, 1, 0x1E, 22, 2, 22, 8, 5, 10, 22, 3, 22, 3, 22, 7, 12}));
  EXPECT_EQ(rig.Sent().find('\x1b'), std::string::npos);
}

TEST(TerminalTest, CursorStaysOnTheScreen) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.GotoXY(78, 3);
  rig.terminal.MoveCursor(10, CursorDirection::kRight);
  EXPECT_EQ(rig.terminal.CursorColumn(), 80);
  // From row 3 there is room for 2 steps, so 2 is the count sent, not 9999.
  rig.terminal.MoveCursor(9999, CursorDirection::kUp);
  EXPECT_EQ(rig.terminal.CursorRow(), 1);
  rig.terminal.MoveCursor(5, CursorDirection::kUp);  // already at the top: nothing
  // Column 0 is taken to 1 and row 300 to 25, and the clamped values are what the caller gets.
  rig.terminal.GotoXY(0, 300);
  EXPECT_EQ(rig.Sent(), "\x1b[3;78H\x1b[2C\x1b[2A\x1b[25;1H");
  EXPECT_EQ(rig.terminal.CursorRow(), 25);
}

TEST(TerminalTest, BackgroundCodesAboveSevenSetBlink) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.SetColor(0x0C);
  // 9 shifted into the high half is 0x90, which sets bit 7 as well as background 1; with
  // foreground 0x0C that makes 0x9C.
  rig.terminal.SetBackground(9);  // background 1 blinking
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x9C);
  rig.terminal.SetBackground(2);  // the blink goes with the old background
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x2C);
  rig.terminal.SetForeground(1);
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x21);
}

TEST(TerminalTest, StatusLineShowsNamesInTheirColoursBelowTheWindow) {
  TerminalRig rig;
  // Setting the names redraws the row at once, because the new cells differ from those drawn when
  // the rig opened the line.
  rig.terminal.SetCallerNames("Joe Caller", "Joseph Q Caller");
  std::string status = rig.Row(25);
  size_t name = status.find("Joe Caller");
  size_t real = status.find("Joseph Q Caller");
  ASSERT_NE(name, std::string::npos);
  ASSERT_NE(real, std::string::npos);
  EXPECT_NE(status.find("Node 1"), std::string::npos);
  EXPECT_NE(status.find("01:00:00"), std::string::npos);
  // find counts from 0 and screen columns from 1, hence the + 1.
  EXPECT_EQ(rig.screen.At(static_cast<int>(name) + 1, 25).attribute, 31);
  EXPECT_EQ(rig.screen.At(static_cast<int>(real) + 1, 25).attribute, 23);
  // Output scrolls above the status line and never reaches the transcript.
  for (int i = 0; i < 30; ++i) rig.terminal.WriteLines("line " + std::to_string(i), 1);
  EXPECT_EQ(rig.Row(23), "line 29");
  // No key is waited for here, so the time left has not moved and the row must be unchanged.
  EXPECT_EQ(rig.Row(25), status);
  EXPECT_EQ(rig.view.text().find("Joe Caller"), std::string::npos);
}

TEST(TerminalTest, EndDoorDrainsWaitsAndEndsWithExitCodeZero) {
  TerminalRig rig;
  try {
    rig.terminal.EndDoor();
    FAIL() << "EndDoor returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(rig.clock.slept_ms(), 500);
  EXPECT_EQ(rig.Row(25), "");
  EXPECT_EQ(rig.screen.attribute(), 7);
  EXPECT_FALSE(rig.terminal.state().LineAlive);
  EXPECT_EQ(rig.line->drains(), 1);
}

TEST(TerminalTest, LineThatClosesInTheMiddleOfOutputEndsThroughTheCarrierHandler) {
  TerminalRig rig;
  int calls = 0;
  rig.terminal.handlers().CarrierLost = [&] { ++calls; };
  // The line accepts 5 bytes and then fails, so the loss is noticed inside WriteText. The handler
  // only counts and returns, which lets LostCarrierEnd finish the door.
  rig.line->DropCarrierAfterBytes(5);
  try {
    rig.terminal.WriteText("a long text that does not fit");
    FAIL() << "the door went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rig.terminal.state().LineAlive);
  EXPECT_NE(rig.view.text().find("* Lost Carrier!"), std::string::npos);
  EXPECT_EQ(rig.clock.slept_ms(), 0);  // a dead line is not drained
}

TEST(TerminalTest, CarrierWatchOffMarksTheLineDeadAndGoesOn) {
  TerminalRig rig;
  int calls = 0;
  rig.terminal.handlers().CarrierLost = [&] { ++calls; };
  rig.terminal.SetCarrierWatch(false);
  rig.line->DropCarrierAfterBytes(2);
  // The local screen is written before the line, so it shows all of "hello" though only "he" gets
  // out. The next write finds LineAlive false and skips the line.
  rig.terminal.WriteText("hello");
  rig.terminal.WriteText("more");
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(rig.terminal.state().LineAlive);
  EXPECT_EQ(rig.Sent(), "he");
  EXPECT_EQ(rig.Row(1), "hellomore");
}

TEST(TerminalTest, DtrIsPassedToTheLine) {
  TerminalRig rig;
  rig.terminal.SetDtr(false);
  EXPECT_FALSE(rig.line->dtr());
  rig.terminal.SetDtr(true);
  EXPECT_TRUE(rig.line->dtr());
  // Off and on again counts as one drop; raising DTR adds none.
  EXPECT_EQ(rig.line->dtr_drops(), 1);
}

}  // namespace
}  // namespace ks
