/*
 * Checks the two text writers by running them on a scripted line, clock and screen and comparing
 * the bytes sent, the current colour or the screen rows. The information codes use a fixture with
 * filled-in records and a plain terminal, so that colour changes add no bytes to the expected
 * text. The colour tests build their own ANSI rig, where the SGR bytes and the attribute both
 * count. Records are handed over as pointers through SetRecords before a text is written, and the
 * sent bytes are cleared first where only one call's output matters.
 */
#include <gtest/gtest.h>

#include "door/terminal/info_codes.h"
#include "door/terminal/program_end.h"
#include "door/terminal/terminal.h"
#include "tests/fixture/terminal_rig.h"

namespace ks {
namespace {

using fixture::TerminalRig;

// Holds one caller, one board and a fixed clock, so that every information code has a single known
// value. Tests may change a record after construction, since the terminal reads it through a
// pointer.
class MciWriterTest : public ::testing::Test {
 protected:
  // The numbers are chosen to be told apart: 3 posts over 4 logons give 75.00, and credit 100 less
  // debit 250 gives the balance -150.
  MciWriterTest() {
    user.Set(HostUserRec::Name, "JOHN Q PUBLIC");
    user.Set(HostUserRec::RealName, "JOHN Q PUBLIC");
    user.Set(HostUserRec::Phone, "555-1234");
    user.Set(HostUserRec::Street, "1 Main St");
    user.Set(HostUserRec::CityState, "Springfield, IL");
    user.Set(HostUserRec::ZipCode, "62701");
    user.Set(HostUserRec::SecurityLevel, 50);
    user.Set(HostUserRec::DownloadSecurity, 40);
    user.Set(HostUserRec::PostCount, 3);
    user.Set(HostUserRec::LogonCount, 4);
    user.Set(HostUserRec::Credit, 100);
    user.Set(HostUserRec::Debit, 250);
    user.Set(HostUserRec::Sex, 'F');
    config.Set(HostConfigRec::BbsName, "The Board");
    config.Set(HostConfigRec::BbsPhone, "555-0000");
    config.Set(HostConfigRec::SysopName, "Sysop Sam");
    for (int slot = 0; slot < ColorSchemeRec::kSlots; ++slot)
      scheme.Set(ColorSchemeRec::Attribute(slot), static_cast<uint8_t>(0x10 + slot));
    // 29 February 2000, 13:05:09.
    rig.clock.SetSeconds(951829509);
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, or 62 whole minutes, which serves both
    // time-left codes.
    rig.terminal.state().SecondsLeft = 3725;
    rig.terminal.state().NodeNumber = 7;
    rig.terminal.SetRecords({&user, &config, &texts, &scheme, nullptr, nullptr});
  }

  // What WriteMci of `text` writes to the caller.
  std::string Mci(std::string_view text) {
    // Drops what earlier calls sent, so each result belongs to one text alone.
    rig.line->ClearSent();
    rig.terminal.WriteMci(text);
    return rig.Sent();
  }

  // The records are declared before the rig, so they are destroyed after the terminal that points
  // to them.
  HostUserRec user{GenerationA()};
  HostConfigRec config{GenerationA()};
  HostTexts texts;
  ColorSchemeRec scheme;
  TerminalRig rig{TerminalEmulation::kNone};
};

// Codes are case-sensitive, and an unknown one such as "%XX" or "%pa" vanishes without output. A
// width needs '#' and two digits other than 00: "#20" pads, "#05" cuts, while "#5", "#1x" and
// "#00" stay as text. Codes that write no value still swallow a width, as in "%CL#10.". The date's
// year counts from 1900, so 2000 shows as 100.
TEST_F(MciWriterTest, InformationCodes) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"%UN", "John Q Public"},
      {"%RN", "JOHN Q PUBLIC"},
      {"%FN", "John Q"},
      {"%LN", "Public"},
      {"%PN|%SA|%CS|%ZP", "555-1234|1 Main St|Springfield, IL|62701"},
      {"%SL %FL %PS", "50 40 3"},
      {"%AB %CR %DB", "-150 100 250"},
      {"%PC", "75.00"},
      {"%ML %TL", "62 01:02:05"},
      {"%DA %TI", "02/29/100 13:05:09"},
      {"%ND", "7"},
      {"%BN, %BP, %SN", "The Board, 555-0000, Sysop Sam"},
      {"%GN", "Ms"},
      {"100% done", "100one"},
      {"%pa%un%XX!", "!"},
      {"%UN#20|", "John Q Public       |"},
      {"%UN#05", "John "},
      {"%UN#00", "John Q Public#00"},
      {"%UN#5", "John Q Public#5"},
      {"%UN#1x", "John Q Public#1x"},
      {"%XX#12.", "."},
      {"%CL#10.", "\f."},
      {"a%LFb", "a\r\nb"},
      {"50%", "50%"},
      {"5%A", "5%A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mci(c.text), c.written) << c.text;
  }
}

// With no logons the posts per call are 0.00 instead of a division by zero, and a name without a
// blank serves as both first and last name.
TEST_F(MciWriterTest, PostsPerCallWithoutLogonsAndNamesWithoutBlanks) {
  user.Set(HostUserRec::LogonCount, 0);
  user.Set(HostUserRec::RealName, "CHER");
  user.Set(HostUserRec::Sex, 'M');
  EXPECT_EQ(Mci("%PC %FN %LN %GN"), "0.00 Cher Cher Mr");
}

// Null records give empty values, and the codes are still removed from the text.
TEST_F(MciWriterTest, CodesReadNothingFromRecordsThatAreMissing) {
  rig.terminal.SetRecords({});
  EXPECT_EQ(Mci("[%UN][%BN][%PC]"), "[][][0.00]");
}

TEST(MciColorTest, PipeTwentyFourDiffersBetweenTheWriters) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.SetColor(0x07);
  rig.line->ClearSent();
  rig.terminal.WriteMci("|24");
  // WriteMci takes "|24" out of the text but leaves the colour alone, so not even a colour
  // sequence is sent.
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x07);
  EXPECT_EQ(rig.Sent(), "");
  rig.terminal.WritePiped("|24");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x87);  // blinking, background 0
  EXPECT_EQ(rig.Sent(), "\x1b[0;5;37;40m");
  rig.terminal.WritePiped("|29");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0xD7);  // blinking, background 5
}

// Starting from 0x1E, "|04" replaces the low four bits, giving 0x14; "|22" then puts 22 - 16 = 6
// in the background, giving 0x64.
TEST(MciColorTest, PipeCodesSetOneHalfOfTheAttribute) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.SetColor(0x1E);
  rig.terminal.WriteMci("|04");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x14);
  rig.terminal.WriteMci("|22");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x64);
  rig.line->ClearSent();
  // A bar without two digits after it is no code and goes out unchanged, also at the very end of
  // the text.
  rig.terminal.WritePiped("a|3|0b|");
  EXPECT_EQ(rig.Sent(), "a|3|0b|");
  rig.line->ClearSent();
  rig.terminal.WriteMci("x|2");
  EXPECT_EQ(rig.Sent(), "x|2");
}

// "^5" takes the whole attribute from slot 5. Without a scheme the colour becomes 0x00, and the
// closing "^" has no digit to follow it, so it is written.
TEST(MciColorTest, SchemeSlotsAndNoScheme) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  ColorSchemeRec scheme;
  scheme.Set(ColorSchemeRec::Attribute(5), 0x4F);
  rig.terminal.SetRecords({nullptr, nullptr, nullptr, &scheme, nullptr, nullptr});
  rig.terminal.WriteMci("^5");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x4F);
  EXPECT_EQ(rig.screen.attribute(), 0x4F);
  rig.terminal.SetRecords({});
  rig.terminal.WriteMci("^5x^");
  EXPECT_EQ(rig.terminal.state().CurrentColor, 0x00);
  EXPECT_EQ(rig.Row(1), "x^");
}

// The clear removes "old" and homes the cursor, so "new" lands on row 1; the delay is read from
// the rig's clock.
TEST(MciColorTest, FormFeedClearsAndDelayWaitsASecond) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  rig.terminal.WriteMci("old\fnew%DE");
  EXPECT_EQ(rig.Row(1), "new");
  EXPECT_EQ(rig.clock.slept_ms(), 1000);
}

// The "%PA" inside the prompt calls PauseKey while it is already running, which returns at once.
// One prompt and one key are therefore enough, and the output shows a single pause with its 79
// blanks.
TEST(MciColorTest, PauseCodeInThePauseTextDoesNotRecurse) {
  TerminalRig rig(TerminalEmulation::kNone);
  HostTexts texts;
  texts.pause = "[Pause%PA]";
  rig.terminal.SetRecords({nullptr, nullptr, &texts, nullptr, nullptr, nullptr});
  rig.line->Receive("x");
  rig.terminal.WriteMci("%PA");
  EXPECT_EQ(rig.Sent(), "\r\n[Pause]\r" + std::string(79, ' ') + "\r\n");
}

// A text and its colour changes go to the caller in one write; what comes
// before a pause or a delay in it is out before the door waits.
TEST(MciColorTest, OneTextIsOneWriteUpToAPause) {
  TerminalRig rig(TerminalEmulation::kAnsi);
  HostTexts texts;
  texts.pause = "[Pause]";
  rig.terminal.SetRecords({nullptr, nullptr, &texts, nullptr, nullptr, nullptr});
  rig.line->ClearSent();
  int before = rig.line->writes();
  rig.terminal.WritePiped("|11 585 |03Base 585|07\r\n");
  // Three colour changes and two pieces of text must share one write.
  EXPECT_EQ(rig.line->writes() - before, 1);
  EXPECT_EQ(rig.Sent(), "\x1b[0;1;36;40m 585 \x1b[0;36;40mBase 585\x1b[0;37;40m\r\n");
  rig.line->ClearSent();
  rig.line->Receive("x", 500);  // typed while the prompt is up
  rig.terminal.WriteMci("|12before%PAafter|07");
  // Looks at what had been sent when the door read the key: the text before the pause and the
  // prompt, but not "after".
  EXPECT_EQ(rig.line->sent_at_read(), "\x1b[0;1;31;40mbefore\r\n[Pause]");
  EXPECT_TRUE(rig.Sent().ends_with("after\x1b[0;37;40m")) << rig.Sent();
}

// The sign stands before the whole time, and hours grow past two digits when needed. INT32_MIN has
// no positive counterpart in 32 bits; its 2147483648 seconds are 596523 hours, 14 minutes and 8
// seconds.
TEST(TimeLeftTextTest, SignAndFields) {
  EXPECT_EQ(TimeLeftText(0), "00:00:00");
  EXPECT_EQ(TimeLeftText(3725), "01:02:05");
  EXPECT_EQ(TimeLeftText(-61), "-00:01:01");
  EXPECT_EQ(TimeLeftText(360000), "100:00:00");
  EXPECT_EQ(TimeLeftText(INT32_MIN), "-596523:14:08");
}

}  // namespace
}  // namespace ks
