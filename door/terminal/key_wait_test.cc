/*
 * Runs Terminal::GetKey against a scripted line, keyboard and clock, and checks which key comes
 * back, what was sent to the caller and how much time was charged. Keys are given an arrival time
 * in milliseconds, and the waits inside GetKey move the fake clock towards it. Tests set limits
 * and handlers on the terminal first and then call GetKey, since the time, idle and carrier
 * watches run inside that call. Where the door is expected to end, EndCodeOfGetKey turns the
 * ending into an exit code.
 */
#include <gtest/gtest.h>

#include <climits>

#include "door/terminal/program_end.h"
#include "door/terminal/terminal.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::TerminalRig;

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches would be counted
  // too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Runs GetKey and returns the exit code it ended the program with, or -1
// when it returned a key.
int EndCodeOfGetKey(Terminal& terminal) {
  // The end of the program arrives as an exception, which lets the test go on and inspect the rig
  // afterwards.
  try {
    terminal.GetKey();
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return -1;
}

TEST(GetKeyTest, KeysFromBothSidesAndNoZero) {
  TerminalRig rig;
  // The explicit length keeps the leading NUL in the string. GetKey reads that byte but returns
  // only keys above 0, so the first result is 'a'.
  rig.line->Receive(std::string("\0a", 2), 2000);
  rig.keyboard.Press("b", 5000);
  EXPECT_EQ(rig.terminal.GetKey(), 'a');
  EXPECT_EQ(rig.terminal.GetKey(), 'b');
  EXPECT_EQ(rig.clock.MonotonicMs(), 5000);
  EXPECT_EQ(rig.terminal.state().SecondsLeft, 3600 - 5);
}

TEST(GetKeyTest, TimeLimitEndsTheDoor) {
  TerminalRig rig;
  rig.terminal.state().SecondsLeft = 5;
  EXPECT_EQ(EndCodeOfGetKey(rig.terminal), 0);
  EXPECT_EQ(rig.clock.MonotonicMs() / 1000, 5);
  // The time left is written with a line end and the message begins with another, hence the two
  // line ends between them.
  EXPECT_NE(
      rig.Sent().find("\x1b[0;1;31;40m00:00:00\r\n\r\n* Daily time limit has been exceeded!\r\n"),
      std::string::npos);
  EXPECT_FALSE(rig.terminal.state().LineAlive);  // released through EndDoor
}

TEST(GetKeyTest, TimeLeftFromAGarbledDropFileEndsAtOnce) {
  for (int32_t seconds : {0, -30, INT32_MIN}) {
    TerminalRig rig;
    rig.terminal.ApplyDoorSys(ParseDoorSys(
        "COM1:\r\n38400\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\nJOE\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
        std::to_string(seconds) + "\r\n"));
    // A key is already waiting, yet NextKey looks at the time left before it returns a key, so the
    // door ends and the 'x' is never delivered.
    rig.line->Receive("x");
    EXPECT_EQ(EndCodeOfGetKey(rig.terminal), 0) << seconds;
    EXPECT_NE(rig.Sent().find("* Daily time limit has been exceeded!"), std::string::npos);
    // The clock may have moved only by explicit sleeps, not by a wait for input.
    EXPECT_EQ(rig.clock.MonotonicMs(), rig.clock.slept_ms());  // no waiting for keys
  }
}

TEST(GetKeyTest, OneMinuteWarningOnceUntilTimeRisesAgain) {
  TerminalRig rig;
  rig.terminal.state().SecondsLeft = 65;
  rig.terminal.SetColor(0x1E);
  rig.line->Receive("a", 10000);
  rig.line->Receive("b", 10000);
  rig.terminal.GetKey();
  rig.terminal.GetKey();
  const char* warning = "\r\n* You have less then 1 minute left online!\r\n";
  EXPECT_EQ(Count(rig.Sent(), warning), 1u);
  EXPECT_NE(rig.Sent().find(std::string("\a\a\x1b[0;1;31;40m") + warning + "\x1b[0;1;33;44m"),
            std::string::npos);
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x1E);

  // The warning is armed again only when WatchTime sees more than 60 seconds. Reading 'c' gives it
  // that look; setting 30 straight away would bring no second warning.
  rig.terminal.state().SecondsLeft += 300;  // the sysop gives time
  rig.line->Receive("c", 1000);
  rig.terminal.GetKey();
  rig.terminal.state().SecondsLeft = 30;
  rig.line->Receive("d", 1000);
  rig.terminal.GetKey();
  EXPECT_EQ(Count(rig.Sent(), warning), 2u);
}

// With a limit of 300 the warning is due at 300 - 60 = 240 seconds: two bells, a sleep of 500 ms
// and a third bell. The handler ends the program itself; if it returned, the idle count would
// restart and the wait go on.
TEST(GetKeyTest, InactivityWarnsOnceThenCallsTheHandler) {
  TerminalRig rig;
  rig.terminal.state().IdleLimit = 300;
  int64_t called_at = -1;
  rig.terminal.handlers().Inactivity = [&] {
    called_at = rig.clock.MonotonicMs();
    EndProgram(0);
  };
  EXPECT_EQ(EndCodeOfGetKey(rig.terminal), 0);
  EXPECT_EQ(called_at / 1000, 300);
  EXPECT_EQ(rig.Sent(), "\a\a\a");
  EXPECT_EQ(rig.clock.slept_ms(), 500);
  EXPECT_NE(rig.Row(25).find("Idle 300"), std::string::npos);
}

// Each key comes after 250 seconds, past the warning at 240 but short of the limit at 300. The key
// clears the count and the warned flag, so the second stretch rings its three bells again.
TEST(GetKeyTest, AKeyStartsANewIdleStretch) {
  TerminalRig rig;
  rig.terminal.state().IdleLimit = 300;
  int calls = 0;
  rig.terminal.handlers().Inactivity = [&] { ++calls; };
  rig.line->Receive("a", 250000);
  rig.line->Receive("b", 250000);
  rig.terminal.GetKey();
  rig.terminal.GetKey();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(rig.Sent(), "\a\a\a\a\a\a");  // one warning per stretch
}

// A limit of 60 warns at 60 / 2 = 30 seconds. Keys a second apart stay below that, while the 45
// second gap passes it without reaching the limit.
TEST(GetKeyTest, ShortLimitsWarnHalfWayNotAtEveryKey) {
  TerminalRig rig;
  rig.terminal.state().IdleLimit = 60;
  rig.line->Receive("abc", 1000);
  for (int i = 0; i < 3; ++i) rig.terminal.GetKey();
  EXPECT_EQ(rig.Sent(), "");
  rig.line->Receive("d", 45000);
  rig.terminal.GetKey();
  EXPECT_EQ(rig.Sent(), "\a\a\a");
}

TEST(GetKeyTest, ResumeIdleStartsTheIdleCountFromNow) {
  TerminalRig rig;
  SetupRec setup;
  setup.Set(SetupRec::InactivityMinutes, 5);
  rig.terminal.SetRecords({nullptr, nullptr, nullptr, nullptr, &setup, nullptr});
  rig.terminal.ResumeIdle();
  ASSERT_EQ(rig.terminal.state().IdleLimit, 300);
  int calls = 0;
  rig.terminal.handlers().Inactivity = [&] { ++calls; };

  rig.terminal.SuspendIdle();
  EXPECT_EQ(rig.terminal.state().IdleLimit, 0);
  // Twenty minutes is four times the limit, so counting them as idle would call the handler. After
  // ResumeIdle the key takes 100 seconds, still short of the warning at 240.
  rig.clock.Advance(20 * 60 * 1000);  // a long transfer
  rig.terminal.ResumeIdle();
  rig.line->Receive("a", 100000);
  EXPECT_EQ(rig.terminal.GetKey(), 'a');
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(rig.Sent(), "");  // no warning either
  // The time left counts all of it.
  EXPECT_EQ(rig.terminal.state().SecondsLeft, 3600 - 20 * 60 - 100);
}

TEST(GetKeyTest, ResumeIdleDoesNothingWhenTheLimitIsOn) {
  TerminalRig rig;
  SetupRec setup;
  setup.Set(SetupRec::InactivityMinutes, 5);
  rig.terminal.SetRecords({nullptr, nullptr, nullptr, nullptr, &setup, nullptr});
  rig.terminal.state().IdleLimit = 120;
  rig.terminal.ResumeIdle();
  EXPECT_EQ(rig.terminal.state().IdleLimit, 120);
}

TEST(GetKeyTest, LocalKeysGoThroughTheHandler) {
  TerminalRig rig;
  std::vector<int> seen;
  rig.terminal.handlers().LocalKey = [&](int key) {
    seen.push_back(key);
    if (key == 0) {
      // The handler is given only the 0 of an extended key and must fetch the scan code itself, or
      // 46 would come next as a key of its own. Returning 0 makes GetKey go on waiting.
      seen.push_back(rig.terminal.ReadLocalKey());
      return 0;
    }
    return key;
  };
  rig.keyboard.PressExtended(46, 1000);
  rig.keyboard.Press("s", 1000);
  rig.line->Receive("r", 5000);
  EXPECT_EQ(rig.terminal.GetKey(), 's');
  EXPECT_EQ(rig.terminal.GetKey(), 'r');
  EXPECT_EQ(seen, (std::vector<int>{0, 46, 's'}));
}

// NextKey discards the scan code itself here; otherwise GetKey would return 46, which is '.',
// before the 's'.
TEST(GetKeyTest, ExtendedKeysWithoutAHandlerAreDropped) {
  TerminalRig rig;
  rig.keyboard.PressExtended(46, 1000);
  rig.keyboard.Press("s");
  EXPECT_EQ(rig.terminal.GetKey(), 's');
}

TEST(GetKeyTest, LostCarrierWhileWaitingCallsTheHandler) {
  TerminalRig rig;
  int calls = 0;
  // The handler only counts and returns, and the door must still end with exit code 0.
  rig.terminal.handlers().CarrierLost = [&] { ++calls; };
  rig.line->DropCarrierAtMs(4000);
  EXPECT_EQ(EndCodeOfGetKey(rig.terminal), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_LT(rig.clock.MonotonicMs(), 6000);
}

// A line that counts how often the door asks it for a byte.
class CountingLine : public fixture::FakeLine {
 public:
  using FakeLine::FakeLine;
  int ReadByte(int timeout_ms) override {
    ++reads;
    return FakeLine::ReadByte(timeout_ms);
  }
  int reads = 0;
};

TEST(GetKeyTest, WaitingBlocksInsteadOfSpinning) {
  // Only the line to wait on: about one wait per second.
  {
    fixture::FakeClock clock;
    LocalScreen screen;
    Terminal terminal(screen, clock);
    terminal.state().LineSpeed = 2400;
    terminal.state().SecondsLeft = 3600;
    auto line = std::make_unique<CountingLine>(&clock);
    // OpenLine takes over the unique_ptr, so this plain pointer is kept to read the counter; it is
    // good only while the terminal holds the line.
    CountingLine* counting = line.get();
    line->Receive("k", 60000);
    terminal.OpenLine(std::move(line), 25);
    EXPECT_EQ(terminal.GetKey(), 'k');
    // Allows about two reads for each of the 60 seconds; a loop that polled without blocking would
    // go far beyond it.
    EXPECT_LE(counting->reads, 130);
  }
  // The line and the keyboard: turns of 50 ms.
  {
    TerminalRig rig;
    rig.keyboard.Press("k", 60000);
    EXPECT_EQ(rig.terminal.GetKey(), 'k');
  }
}

TEST(GetKeyTest, FlushInputThrowsAwayBothSides) {
  TerminalRig rig;
  rig.line->Receive("abc");
  rig.keyboard.Press("def");
  // Leaves two entries in the queue, 0 and 36, and the flush has to remove both.
  rig.keyboard.PressExtended(36);
  EXPECT_TRUE(rig.terminal.KeyWaiting());
  rig.terminal.FlushInput();
  EXPECT_FALSE(rig.terminal.KeyWaiting());
}

}  // namespace
}  // namespace ks
