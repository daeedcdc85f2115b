/*
 * Plays display codes on a Terminal in a test rig and checks the screen, the current colour, the
 * cursor and the bytes sent to the caller. The DisplayInterpreter tests hand blocks straight to
 * the interpreter. The ShowFileTest cases write files to a temporary directory and go through
 * ShowFile or ChooseDisplayFile, so that the choice of file, the block limit and the status line
 * take part too. Random input comes from fixed seeds, so a failure can be repeated.
 */
#include "door/terminal/display_file.h"

#include <gtest/gtest.h>

#include <random>

#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::TerminalRig;

std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }
// Takes numbers so that a block can hold zero bytes and values above 127; a plain C string would
// end at the first zero.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

struct InterpretCase {
  const char* name;
  std::string block;
  std::string row1;  // the first screen row afterwards
  int color;         // CurrentColor afterwards
  int column, row;   // the cursor afterwards
};

// The colour is an attribute byte, background * 16 + foreground. "|14a|17b|24c" sets foreground
// 14, then background 1, and |24 changes nothing, which gives 0x1E. In "x;36;;99" only 36 counts,
// and it is PC colour 3.
TEST(DisplayInterpreterTest, SequencesAsWritten) {
  // In "moves" the cursor starts at column 5, row 5, goes up 2 to row 3, right 3 to column 8, down
  // 1 to row 4 and left 1 to column 7. In "[?7hX" the h is taken as the command H; its row "?7" is
  // no number, so the cursor goes to 1,1 and X is written there.
  const InterpretCase cases[] = {
      {"text", "plain", "plain", 7, 6, 1},
      {"K alone does not clear", "abcdef" + Esc("[1;3H") + Esc("[K"), "abcdef", 7, 3, 1},
      {"0K clears to the end", "abcdef" + Esc("[1;3H") + Esc("[0K"), "ab", 7, 3, 1},
      {"J alone does not clear", "abc" + Esc("[J"), "abc", 7, 4, 1},
      {"2J clears", "abc" + Esc("[2J") + "d", "d", 7, 2, 1},
      {"m alone keeps the colour", Esc("[31m") + Esc("[m"), "", 0x04, 1, 1},
      {"0m resets", Esc("[1;31;44m") + Esc("[0m"), "", 0x07, 1, 1},
      {"bold red on blue", Esc("[1;31;44m"), "", 0x1C, 1, 1},
      {"bold survives a colour", Esc("[1m") + Esc("[32m"), "", 0x0A, 1, 1},
      {"5 blinks", Esc("[5m"), "", 0x87, 1, 1},
      {"two 5s cancel", Esc("[5;5m"), "", 0x07, 1, 1},
      {"not numbers do nothing", Esc("[x;36;;99m"), "", 0x03, 1, 1},
      {"position", Esc("[5;10H"), "", 7, 10, 5},
      {"position lower-case f", Esc("[5;10f"), "", 7, 10, 5},
      {"position empty", Esc("[5;10H") + Esc("[H"), "", 7, 1, 1},
      {"position row only", Esc("[7H"), "", 7, 1, 7},
      {"position not a number", Esc("[;5H"), "", 7, 5, 1},
      {"position off the screen", Esc("[999;999H"), "", 7, 80, 25},
      {"position zero", Esc("[5;5H") + Esc("[0;0H"), "", 7, 1, 1},
      {"moves", Esc("[5;5H") + Esc("[2A") + Esc("[3C") + Esc("[B") + Esc("[D"), "", 7, 7, 4},
      {"huge move", Esc("[99999999999999999999C"), "", 7, 80, 1},
      {"negative move", Esc("[3;3H") + Esc("[-5A"), "", 7, 3, 3},
      {"save and restore", Esc("[4;6H") + Esc("[s") + Esc("[1;1H") + Esc("[u"), "", 7, 6, 4},
      {"other letters are gathered", Esc("[?7hX"), "X", 7, 2, 1},
      {"pipe colours", "|14a|17b|24c", "abc", 0x1E, 4, 1},
      {"scheme without a scheme", "^5x", "x", 0, 2, 1},
      {"repeat", "a" + Bytes({25, 'x', 5}) + "b", "axxxxxb", 7, 8, 1},
      {"repeat zero", "a" + Bytes({25, 'x', 0}) + "b", "ab", 7, 3, 1},
      {"avatar attribute", Bytes({22, 1, 0x1E}), "", 0x1E, 1, 1},
      {"avatar blink", Bytes({22, 1, 0x1E, 22, 2}), "", 0x9E, 1, 1},
      {"avatar position", Bytes({22, 8, 5, 10}), "", 7, 10, 5},
      {"avatar position zero", Bytes({22, 8, 0, 0}), "", 7, 1, 1},
      {"avatar position huge", Bytes({22, 8, 255, 255}), "", 7, 80, 25},
      {"avatar steps", Bytes({22, 8, 5, 10, 22, 3, 22, 6, 22, 6}), "", 7, 12, 4},
      {"avatar clear to end", "abcd" + Bytes({22, 8, 1, 2, 22, 7}), "a", 7, 2, 1},
      {"avatar unknown", "a" + Bytes({22, 99}) + "b", "ab", 7, 3, 1},
      {"form feed", "abc\fd", "d", 7, 2, 1},
      {"cut at the end: escape", "a" + Esc("["), "a\x1b[", 7, 4, 1},
      {"cut at the end: sequence", "a" + Esc("[12;"), "a", 7, 2, 1},
      {"cut at the end: avatar", "a" + Bytes({22, 1}), "a", 7, 2, 1},
      {"cut at the end: position", "a" + Bytes({22, 8, 5}), "a\x05", 7, 3, 1},
      {"cut at the end: repeat", "a" + Bytes({25, 'x'}), "a\x19x", 7, 4, 1},
  };
  for (const InterpretCase& c : cases) {
    // A new rig for each case, since the colour and the cursor would otherwise carry over.
    TerminalRig rig(TerminalEmulation::kAnsi);
    DisplayInterpreter interpreter(rig.terminal);
    interpreter.Interpret(c.block);
    EXPECT_EQ(rig.Row(1), c.row1) << c.name;
    EXPECT_EQ(rig.terminal.state().CurrentColor, c.color) << c.name;
    EXPECT_EQ(rig.terminal.CursorColumn(), c.column) << c.name;
    EXPECT_EQ(rig.terminal.CursorRow(), c.row) << c.name;
  }
}

TEST(DisplayInterpreterTest, AvatarFileReachesAnAnsiCallerAsAnsi) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  DisplayInterpreter interpreter(rig.terminal);
  // Drops whatever the constructor sent for its colour 7, so that only the block's own output is
  // compared.
  rig.line->ClearSent();
  interpreter.Interpret(Bytes({22, 1, 0x1C, 'h', 'i', 22, 8, 2, 3}));
  // Attribute 0x1C is background 1 and foreground 12: PC blue is ANSI 44, and bright red is bold
  // with 31. AVATAR and ANSI both give the row first, so 2, 3 becomes "2;3".
  EXPECT_EQ(rig.Sent(), "\x1b[0;1;31;44mhi\x1b[2;3H");
}

TEST(DisplayInterpreterTest, AnsiFileReachesAPlainCallerWithoutCodes) {
  TerminalRig rig(TerminalEmulation::kNone);
  DisplayInterpreter interpreter(rig.terminal);
  interpreter.Interpret(Esc("[1;31mred") + Esc("[5;5H") + Esc("[K") + Bytes({22, 1, 0x1E}) + "x");
  // Colours and cursor moves send nothing to a caller without emulation; the text between them
  // still goes out.
  EXPECT_EQ(rig.Sent(), "redx");
}

// Inputs no display file should hold: every one is drawn or dropped with
// the cursor on the screen and output bounded by the input.
TEST(DisplayInterpreterTest, NastyInputsNeverCrashOrRunAway) {
  // The first input is 5002 bytes: its first block is one unfinished sequence and is dropped, and
  // the other 906 digits are written as text. Of the 4000 separators 255 are kept, which split
  // into 256 empty parts. The 300 fives are cut to 255 and read as 9999.
  std::vector<std::string> inputs = {
      Esc("[") + std::string(5000, '9'),
      Esc("[") + std::string(4000, ';') + "m",
      Esc("[") + std::string(300, '5') + "A",
      std::string(4096, '\x1b'),
      std::string(4096, '\x16'),
      std::string(4096, '\x19'),
      std::string(4096, '%'),
      std::string(4096, '|'),
      std::string(4096, '^'),
      std::string(4096, '\f'),
  };
  std::string repeats;
  // Three bytes ask for 255 characters, so these 3000 bytes write 255000; the output bound below
  // has to leave room for that.
  for (int i = 0; i < 1000; ++i) repeats += Bytes({25, '#', 255});
  inputs.push_back(repeats);
  std::string moves;
  for (int i = 0; i < 500; ++i) moves += Esc("[9999B") + Esc("[9999D") + Bytes({22, 8, 200, 0});
  inputs.push_back(moves);
  std::mt19937 random(1234);
  for (int n = 0; n < 20; ++n) {
    std::string noise;
    for (int i = 0; i < 4096; ++i) {
      // About half the bytes are drawn from characters that start or fill codes, so that the noise
      // often forms whole or nearly whole ones. The -1 leaves out the literal's closing zero.
      static const char kSpecial[] = "\x1b[;0123456789mHJKsu\x16\x19|^%#\f\x01\x02\x08";
      noise += random() % 2 ? kSpecial[random() % (sizeof kSpecial - 1)]
                            : static_cast<char>(random() % 256);
    }
    inputs.push_back(noise);
  }
  for (TerminalEmulation emulation :
       {TerminalEmulation::kNone, TerminalEmulation::kAnsi, TerminalEmulation::kAvatar}) {
    for (const std::string& input : inputs) {
      TerminalRig rig(emulation);
      rig.terminal.state().SecondsLeft = 1;  // a stray %PA ends at once
      // Gives a pause prompt keys to read.
      rig.line->Receive(std::string(64, ' '));
      DisplayInterpreter interpreter(rig.terminal);
      // Cut at 4096 bytes as ShowFile does, so that longer inputs also cross the end of a block.
      for (size_t at = 0; at < input.size(); at += 4096)
        interpreter.Interpret(std::string_view(input).substr(at, 4096));
      EXPECT_GE(rig.terminal.CursorColumn(), 1);
      EXPECT_LE(rig.terminal.CursorColumn(), 80);
      EXPECT_GE(rig.terminal.CursorRow(), 1);
      EXPECT_LE(rig.terminal.CursorRow(), 25);
      // The bound grows with the input because a few bytes can ask for many; the 1000 covers
      // output that does not depend on its length.
      EXPECT_LE(rig.Sent().size(), input.size() * 260 + 1000);
    }
  }
}

class ShowFileTest : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves only this helper: the test is marked as failed but runs on.
  void Write(const std::string& name, std::string_view contents) {
    ASSERT_EQ(platform::WriteWholeFile(drives, dir.path() + name, contents), 0);
  }
  // ShowFile finds files through the drive map in the records, so only that one is set. The
  // terminal keeps a pointer to it; the fixture's map outlives the rig, which is local to each
  // test.
  void Attach(TerminalRig& rig) {
    rig.terminal.SetRecords({nullptr, nullptr, nullptr, nullptr, nullptr, &drives});
  }

  fixture::TempDir dir;
  platform::DriveMap drives;
};

TEST_F(ShowFileTest, ExtensionByEmulation) {
  struct Case {
    TerminalEmulation emulation;
    std::vector<std::string> files;
    const char* shown;
  } cases[] = {
      {TerminalEmulation::kAnsi, {"KS_MAIN.ANS", "KS_MAIN.ASC"}, "KS_MAIN.ANS"},
      {TerminalEmulation::kAnsi, {"KS_MAIN.ASC"}, "KS_MAIN.ASC"},
      {TerminalEmulation::kAvatar, {"KS_MAIN.AVT", "KS_MAIN.ANS"}, "KS_MAIN.AVT"},
      {TerminalEmulation::kAvatar, {"KS_MAIN.ANS", "KS_MAIN.ASC"}, "KS_MAIN.ASC"},
      {TerminalEmulation::kAvatar, {"KS_MAIN.ANS"}, ""},
      {TerminalEmulation::kNone, {"KS_MAIN.ANS", "KS_MAIN.AVT"}, ""},
      {TerminalEmulation::kNone, {"KS_MAIN.ASC", "KS_MAIN.ANS"}, "KS_MAIN.ASC"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that a file from an earlier case cannot be picked.
    fixture::TempDir here;
    // Each file contains its own name, so the output tells which one was shown.
    for (const std::string& file : c.files)
      ASSERT_EQ(platform::WriteWholeFile(drives, here.path() + file, file), 0);
    TerminalRig rig(c.emulation);
    rig.terminal.SetRecords({nullptr, nullptr, nullptr, nullptr, nullptr, &drives});
    rig.line->ClearSent();
    rig.terminal.ShowFile(here.path() + "KS_MAIN", true);
    std::string sent = rig.Sent();
    // An empty name means that nothing may be sent: an AVATAR caller falls back to .ASC but not to
    // .ANS.
    if (*c.shown == 0) {
      EXPECT_EQ(sent, "") << c.files[0];
    } else {
      EXPECT_NE(sent.find(c.shown), std::string::npos) << c.shown;
    }
  }
}

TEST_F(ShowFileTest, VariantsAreEquallyLikely) {
  Write("KS_MAIN.ANS", "base");
  Write("KS_MAIN.AN1", "one");
  Write("KS_MAIN.ANX", "not a variant");
  TerminalRig rig(TerminalEmulation::kAnsi);
  Attach(rig);
  std::mt19937 engine(7);
  // The distribution includes both ends, hence bound - 1 for a draw from 0 to bound - 1.
  rig.terminal.SetRandomSource(
      [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(engine); });
  int base = 0, one = 0;
  for (int i = 0; i < 400; ++i) {
    rig.line->ClearSent();
    rig.terminal.ShowFile(dir.path() + "KS_MAIN", true);
    std::string sent = rig.Sent();
    base += sent.find("base") != std::string::npos;
    one += sent.find("one") != std::string::npos;
    ASSERT_EQ(sent.find("not a variant"), std::string::npos);
  }
  // Together they make 400, so every pass showed one of the two.
  EXPECT_EQ(base + one, 400);
  // Even chances give about 200 each with a standard deviation of 10, so 150 lies five deviations
  // below.
  EXPECT_GT(base, 150);
  EXPECT_GT(one, 150);
}

TEST_F(ShowFileTest, ChoiceIsBoundedWhateverTheSourceSays) {
  Write("KS_MAIN.ANS", "base");
  Write("KS_MAIN.AN3", "three");
  // There are two candidates, the base file at 0 and .AN3 at 1. Only the answer 1 picks the
  // variant; -5, 2 and 1000 are out of range and fall back to the base.
  for (int answer : {-5, 0, 1, 2, 1000}) {
    std::string chosen = ChooseDisplayFile(drives, dir.path() + "KS_MAIN", TerminalEmulation::kAnsi,
                                           [&](int) { return answer; });
    EXPECT_EQ(chosen, dir.path() + (answer == 1 ? "KS_MAIN.AN3" : "KS_MAIN.ANS")) << answer;
  }
}

TEST_F(ShowFileTest, ExactNameAndMissingFiles) {
  Write("KS_MAIN.HLP", "|12help");
  TerminalRig rig(TerminalEmulation::kAnsi);
  Attach(rig);
  rig.line->ClearSent();
  rig.terminal.ShowFile(dir.path() + "KS_MAIN.HLP", false);
  // The first sequence is the colour 7 every file starts with; |12 then gives bright red on black.
  EXPECT_EQ(rig.Sent(), "\x1b[0;37;40m\x1b[0;1;31;40mhelp");
  rig.line->ClearSent();
  // A missing file returns before an interpreter is made, so not even the starting colour is sent.
  rig.terminal.ShowFile(dir.path() + "NOTHERE.HLP", false);
  rig.terminal.ShowFile(dir.path() + "NOTHERE", true);
  EXPECT_EQ(rig.Sent(), "");
}

TEST_F(ShowFileTest, SequenceCutByTheBlockEndIsDropped) {
  // ESC at 4093, "[" at 4094, "3" at 4095: the block ends inside the
  // sequence; "1m" starts the next block as text.
  Write("CUT.ANS", std::string(4093, 'x') + Esc("[31mtail"));
  TerminalRig rig(TerminalEmulation::kAnsi);
  Attach(rig);
  rig.terminal.ShowFile(dir.path() + "CUT.ANS", false);
  EXPECT_EQ(rig.terminal.state().CurrentColor, 7);
  // The dropped bytes leave no trace: the last x is followed directly by the "1m" of the next
  // block.
  EXPECT_NE(rig.view.text().find("x1mtail"), std::string::npos);
}

TEST_F(ShowFileTest, StatusLineMakesWayAndComesBack) {
  // Row 25 is where the status line stands, so the file can use it only while that line is hidden.
  Write("FULL.ANS", Esc("[25;1H") + "bottom row" + Esc("[25;1H"));
  TerminalRig rig(TerminalEmulation::kAnsi);
  Attach(rig);
  rig.terminal.SetCallerNames("Joe", "Joe Caller");
  std::string status = rig.Row(25);
  rig.terminal.ShowFile(dir.path() + "FULL.ANS", false);
  EXPECT_NE(rig.view.text().find("bottom row"), std::string::npos);
  EXPECT_EQ(rig.terminal.state().StatusRow, 25);
  EXPECT_EQ(rig.Row(25), status);
  // The file left the cursor on row 25; once the status line is back, the cursor stands on the row
  // above it.
  EXPECT_EQ(rig.terminal.CursorRow(), 24);
}

}  // namespace
}  // namespace ks
