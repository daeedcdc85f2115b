/*
 * Runs command lines against a real scan of a small set of bases and checks the table, the screen
 * text and the log. A test first changes settings, macros or keys on the rig, then calls Open to
 * scan, then sends lines through Run or the prompt itself. Commands build on each other, because
 * the area modes stay in the table between lines. The running check is that SelectedTotal equals
 * the sum of the bases' download counts.
 */
#include "door/scan/bundling.h"

#include <gtest/gtest.h>

#include "door/scan/scan_build.h"
#include "tests/fixture/scan_rig.h"

namespace ks {
namespace {

using fixture::FixtureMessage;

// Gives one character per message of the area, in stored order, '1' where it is chosen; "0011"
// means the last two of four.
std::string Chosen(fixture::ScanRig& rig, uint32_t area) {
  std::string marks;
  for (char c : rig.Bytes(area)) marks += IsBundled(static_cast<uint8_t>(c)) ? '1' : '0';
  return marks;
}

// Five bases after the private areas: area 3 (8 messages, the first 4 old,
// 2 of the new ones to the caller), area 4 forced (3 new), area 5 (4
// messages, 2 old), areas 6 and 7 (2 new each).
class BundlingTest : public ::testing::Test {
 protected:
  // Age comes from the post time against the last-read time: 100 is before 500 and old, 1000 and
  // later is new. That makes 4 + 3 + 2 + 2 + 2 = 13 new messages. Macro 2 is stored here for the
  // macro test.
  void SetUp() override {
    rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
    rig.AddBase(fixture::ForcedBase("NEWS", 2, "News"));
    rig.AddBase(fixture::LocalBase("FIVE", 3, "Fifth"));
    rig.AddBase(fixture::LocalBase("SIX", 4, "Sixth"));
    rig.AddBase(fixture::LocalBase("SEVEN", 5, "Seventh"));
    rig.PostMany("GEN", 4, 100);
    for (int i = 0; i < 4; ++i) {
      FixtureMessage message;
      message.from = "Mary Smith";
      message.to = i < 2 ? "Johnny Public" : "All";
      message.posted_at = 1000 + i;
      rig.Post("GEN", message);
    }
    rig.SetLastRead("GEN", 500);
    rig.PostMany("NEWS", 3);
    rig.PostMany("FIVE", 2, 100);
    rig.PostMany("FIVE", 2, 1000);
    rig.SetLastRead("FIVE", 500);
    rig.PostMany("SIX", 2);
    rig.PostMany("SEVEN", 2);
    rig.door_user().Set(DoorUserRec::Macro(2), "P3");
  }
  // Limits have to be set before this call, because the scan already makes the first choice of
  // messages. The screen is cleared afterwards so that Shown holds only what the commands print.
  void Open() {
    rig.Open();
    ASSERT_TRUE(ScanAreas(rig.session(), rig.table, true, {}));
    rig.view.Clear();
    bundling = std::make_unique<Bundling>(rig.session(), rig.table);
  }
  // Runs the line as typed, so macros work and a change ends with the new total. Output piles up
  // over several calls; tests clear the view before checking that a text is absent.
  void Run(std::string_view line) { bundling->ProcessCommands(line, true); }
  // The sum of the bases' DownloadCount: what SelectedTotal must hold.
  uint32_t BaseDownloads() {
    uint32_t sum = 0;
    for (uint32_t area = kFirstBaseArea; area <= rig.table.AreaCount(); ++area)
      sum += rig.entry(area).DownloadCount;
    return sum;
  }
  const std::string& Shown() { return rig.view.text(); }
  bool ShownHas(std::string_view text) { return Shown().find(text) != std::string::npos; }

  fixture::ScanRig rig;
  // Declared after rig so that it is destroyed first: it holds references to the rig's session and
  // table.
  std::unique_ptr<Bundling> bundling;
};

TEST_F(BundlingTest, FirstPassChoosesEveryNewMessage) {
  Open();
  EXPECT_EQ(Chosen(rig, 3), "00001111");
  EXPECT_EQ(Chosen(rig, 5), "0011");
  EXPECT_EQ(rig.table.SelectedTotal, 13u);
}

// P3 leaves messages 5 and 6, the two addressed to the caller, so the total falls from 13 to 11.
// ByteSize is not worked out again and keeps the value from the scan.
TEST_F(BundlingTest, PersonalOnlyKeepsTheFirstPassSize) {
  Open();
  uint32_t size = rig.entry(3).ByteSize;
  Run("P3");
  EXPECT_EQ(rig.entry(3).Mode, 0x0123);
  EXPECT_EQ(Chosen(rig, 3), "00001100");
  EXPECT_EQ(rig.entry(3).DownloadCount, 2u);
  EXPECT_EQ(rig.entry(3).ByteSize, size);
  EXPECT_EQ(rig.table.SelectedTotal, 11u);
  EXPECT_TRUE(ShownHas("New total of 11 message(s).\r\n\r\n"));
  EXPECT_NE(rig.LogText().find(" Processing bundling command(s) \"P3\""), std::string::npos);
  EXPECT_NE(rig.LogText().find(" New total of 11 messages"), std::string::npos);
}

// Q aborts only as the whole line; within "p3 q" it parses as kIgnored. The second, empty line is
// what ends the prompt. The log shows the line already in upper case.
TEST_F(BundlingTest, QInsideALineDoesNothingAndPromptingGoesOn) {
  rig.keyboard.Press("p3 q\r", 1000);
  rig.keyboard.Press("\r", 1000);
  Open();
  EXPECT_TRUE(bundling->BundlingPrompt());
  EXPECT_TRUE(rig.entry(3).Has(kPersonalOnly));
  EXPECT_NE(rig.LogText().find("\"P3 Q\""), std::string::npos);
  // The prompt was shown twice: once more after the line.
  std::string prompt = "to gather ALL NEW mail.";
  size_t first = Shown().find(prompt);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(Shown().find(prompt, first + 1), std::string::npos);
}

TEST_F(BundlingTest, LoneLettersAreAnsweredOrIgnored) {
  Open();
  Run("P");
  EXPECT_TRUE(ShownHas("Unrecognizable command: \"P\".\r\n"));
  // The message is followed by a one-second wait, measured on the rig's clock.
  EXPECT_EQ(rig.clock.slept_ms(), 1000);
  EXPECT_FALSE(ShownHas("New total"));
  rig.view.Clear();
  // A lone "A" is a valid token without an area, so it brings no error and leaves modes and
  // choices alone.
  Run("A");
  EXPECT_FALSE(ShownHas("Unrecognizable"));
  EXPECT_EQ(rig.entry(3).Mode, 0x0121);
  EXPECT_EQ(rig.table.SelectedTotal, 13u);
}

TEST_F(BundlingTest, SkipAllPassesOverForcedAreasAndUnskipClearsEvery) {
  Open();
  Run("-*");
  EXPECT_TRUE(rig.entry(kPrivateMailArea).Has(kSkipped));
  EXPECT_TRUE(rig.entry(3).Has(kSkipped));
  EXPECT_FALSE(rig.entry(4).Has(kSkipped));
  // Only the forced area 4 still counts, with its 3 messages.
  EXPECT_TRUE(ShownHas("New total of 3 message(s)."));
  // A forced area gets the bit as well, and + clears it.
  rig.entry(4).Mode |= kSkipped;
  Run("+*");
  for (uint32_t area = 1; area <= rig.table.AreaCount(); ++area)
    EXPECT_FALSE(rig.entry(area).Has(kSkipped)) << area;
}

TEST_F(BundlingTest, ForcedAreasKeepTheirModeAndShowForced) {
  Open();
  Run("P*");
  EXPECT_EQ(rig.entry(4).Mode, 0x0121);
  EXPECT_EQ(rig.entry(4).DownloadCount, 3u);
  EXPECT_TRUE(rig.entry(6).Has(kPersonalOnly));
  // Neither message in area 6 is addressed to the caller, so personal-only leaves it empty, while
  // forced area 4 keeps all 3.
  EXPECT_EQ(rig.entry(6).DownloadCount, 0u);
  EXPECT_EQ(rig.table.SelectedTotal, BaseDownloads());
  rig.view.Clear();
  Run("R");
  EXPECT_TRUE(ShownHas("   4 News                      Forced "));
  EXPECT_TRUE(ShownHas("   6 Sixth                     P-N--- "));
}

// A count is held to the area's own total: 10 becomes 4 in area 5, 8 in area 3 and 2 in area 6.
// Last-n picks by position, so old messages are chosen too, and a count of 0 chooses none.
TEST_F(BundlingTest, LastAndFirstCountsAreCutToEachAreasTotal) {
  Open();
  Run("5L10");
  EXPECT_EQ(rig.entry(5).LastLimit, 4u);
  EXPECT_EQ(Chosen(rig, 5), "1111");  // any age
  Run("*L10");
  EXPECT_EQ(rig.entry(3).LastLimit, 8u);
  EXPECT_EQ(rig.entry(6).LastLimit, 2u);
  EXPECT_FALSE(rig.entry(4).Has(kLastN));  // forced
  EXPECT_EQ(rig.table.SelectedTotal, BaseDownloads());
  Run("5L0");
  EXPECT_EQ(Chosen(rig, 5), "0000");
  EXPECT_EQ(rig.entry(5).DownloadCount, 0u);
  // Area 3 still has its last-8 limit from "*L10", so adding B2 changes nothing in the choice. E3
  // clears that limit, after which B2 picks messages 5 and 6.
  Run("3B2");
  EXPECT_TRUE(rig.entry(3).Has(kFirstN));
  EXPECT_EQ(Chosen(rig, 3), "11111111");  // L wins over B
  Run("E3 3B2");
  EXPECT_EQ(Chosen(rig, 3), "00001100");  // from the first new message
  EXPECT_TRUE(ShownHas("New total of"));
}

TEST_F(BundlingTest, EverythingRestoresTheArea) {
  Open();
  Run("P5 K5 -5");
  EXPECT_EQ(rig.entry(5).Mode, 0x0121 | kPersonalOnly | kKeywordMode | kSkipped);
  Run("E5");
  // E also clears bit 0x0020, which the untouched areas keep; the listing therefore shows no N for
  // area 5 but still one for area 3.
  EXPECT_EQ(rig.entry(5).Mode, 0x0101);
  EXPECT_EQ(Chosen(rig, 5), "0011");
  EXPECT_EQ(rig.entry(5).DownloadCount, 2u);
  rig.view.Clear();
  Run("R");
  EXPECT_TRUE(ShownHas("   5 Fifth                     ------ "));
  EXPECT_TRUE(ShownHas("   3 General                   --N--- "));
}

// The packet limit of 4 is used up by area 3, which leaves area 4 with none. Skipping area 3 frees
// all 4, and P3 must not take them back while the area is skipped. E4 then has area 4 chosen
// again, and its 3 messages fit.
TEST_F(BundlingTest, SkippingAnAreaGivesItsShareBackToTheLimit) {
  rig.setup().Set(SetupRec::MaxPacketMessages, 4);
  Open();
  ASSERT_EQ(rig.entry(3).DownloadCount, 4u);
  ASSERT_EQ(rig.entry(4).DownloadCount, 0u);
  // Skipped, then chosen again (P on a skipped area): its 4 are free.
  Run("-3 P3 E4");
  EXPECT_EQ(rig.entry(3).DownloadCount, 0u);
  EXPECT_EQ(rig.entry(4).DownloadCount, 3u);
  EXPECT_EQ(rig.table.SelectedTotal, 3u);
}

TEST_F(BundlingTest, MacrosRunTheirTextButNoOtherMacro) {
  rig.door_user().Set(DoorUserRec::Macro(1), "M2 K5");
  Open();
  Run("M2 R");
  EXPECT_TRUE(rig.entry(3).Has(kPersonalOnly));
  EXPECT_TRUE(ShownHas("Building QWK scan table..."));
  EXPECT_TRUE(ShownHas("New total of 11 message(s)."));
  // E3 first removes the personal-only bit left by the typed M2; otherwise the next check could
  // not tell whether macro 1 ran macro 2. K5, after the ignored token, is still carried out.
  Run("E3 M1");
  EXPECT_FALSE(rig.entry(3).Has(kPersonalOnly));  // M2 inside macro 1 did nothing
  EXPECT_TRUE(rig.entry(5).Has(kKeywordMode));
  rig.view.Clear();
  Run("M4");
  // There are three stored macros, so 4 names none. M does not count as a change by itself, hence
  // no new total.
  EXPECT_TRUE(ShownHas("Unrecognized bundling command: \"M4\"\r\n"));
  EXPECT_FALSE(ShownHas("New total"));
}

// Tokens after "!" on the same line are dropped. The prompt still returns true, since only Q makes
// it false.
TEST_F(BundlingTest, BangStopsAtOnce) {
  rig.keyboard.Press("! P3\r", 1000);
  Open();
  EXPECT_TRUE(bundling->BundlingPrompt());
  EXPECT_TRUE(bundling->stopped());
  EXPECT_FALSE(rig.entry(3).Has(kPersonalOnly));
}

TEST_F(BundlingTest, HelpChangesNothing) {
  fixture::ScanRig::WriteNative(rig.bbs().NativeDir("menus") + "KS_SHORT.HLP", "Short help\r\n");
  Open();
  Run("?");
  EXPECT_TRUE(ShownHas("Short help"));
  EXPECT_FALSE(ShownHas("New total"));
}

TEST_F(BundlingTest, RelistPausesEveryPageAndStopsAtALocalBlank) {
  rig.bbs().user(fixture::BbsFixture::kCaller).Set(HostUserRec::PageLength, 8);
  Open();
  // The heading counts 7 lines: the first pause follows the first row, the
  // next one 7 rows later (there are only 6 rows).
  rig.keyboard.Press("x", 1000);
  Run("R");
  size_t pause = Shown().find("[Pause]");
  ASSERT_NE(pause, std::string::npos);
  EXPECT_EQ(Shown().find("[Pause]", pause + 1), std::string::npos);
  EXPECT_LT(Shown().find("   1 Private Mail"), pause);
  EXPECT_GT(Shown().find("   3 General"), pause);
  EXPECT_TRUE(ShownHas("Kovasend Scan Table Totals"));

  rig.view.Clear();
  // A blank waiting during the listing ends it before the totals; the "x" above merely answered
  // the pause.
  rig.keyboard.Press(" ");
  Run("R");
  EXPECT_TRUE(ShownHas("\r\nAborted.\r\n"));
  EXPECT_FALSE(ShownHas("Kovasend Scan Table Totals"));
}

// BO clears bit 0x0020 and BN sets it again. Area 7 ends with both its messages chosen and the
// overall total still 13.
TEST_F(BundlingTest, MarkNShowsInTheStatusOnly) {
  Open();
  Run("BO7");
  EXPECT_EQ(rig.entry(7).Mode, 0x0101);
  Run("BN7");
  EXPECT_EQ(rig.entry(7).Mode, 0x0121);
  EXPECT_EQ(rig.entry(7).DownloadCount, 2u);
  EXPECT_EQ(rig.table.SelectedTotal, 13u);
  rig.view.Clear();
  Run("R");
  EXPECT_TRUE(ShownHas("   7 Seventh                   --N--- "));
}

TEST_F(BundlingTest, AnyTypedLineLeavesTheTableConsistent) {
  rig.setup().Set(SetupRec::MaxAreaMessages, 3);
  Open();
  const std::string chars = "!0123456789-+*?ABDEFKLMNOPQRU ";
  // These mix oversized numbers, missing areas and repeated letters. "3L999999999" has 11
  // characters and is carried out, cut to the area's total, while "3B4294967296" has 12 and is
  // ignored. "5L-5" and "3L3L3" have counts that are not numbers.
  const char* lines[] = {
      "3L999999999 3B4294967296 4LABC *B99999999999 5L-5 0P 9P 99999999999P",
      "PALL P* P00003 ALL *L *B ** -- ++ L B BNBN BO BOALL E E* EALL",
      "12345L12345 1L1 2B2 LLLLLL BBBBBB 3L3L3 MMM M9 M0 M01 ?L1 RR DD Q QQ",
  };
  for (const char* line : lines) {
    Run(line);
    EXPECT_EQ(rig.table.SelectedTotal, BaseDownloads()) << line;
  }
  // The fixed seed gives the same 200 lines on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps by design, and the character comes from the upper bits because the
  // low bits of such a generator repeat quickly.
  uint32_t seed = 12345;
  for (int n = 0; n < 200; ++n) {
    std::string line;
    for (int i = 0; i < 80; ++i) {
      seed = seed * 1103515245 + 12345;
      line += chars[(seed >> 16) % chars.size()];
    }
    // Sent as macro text, so an M token in a random line starts no macro.
    bundling->ProcessCommands(line, false);
    ASSERT_EQ(rig.table.SelectedTotal, BaseDownloads()) << line;
    for (uint32_t area = 1; area <= rig.table.AreaCount(); ++area) {
      const ScanAreaEntry& entry = rig.entry(area);
      // Each area must keep exactly one byte per message, whatever was chosen.
      ASSERT_EQ(rig.Bytes(area).size(), entry.MessageCount) << line;
      // The limit of 3 per area is checked for bases that are not skipped; private areas are left
      // out.
      if (area >= kFirstBaseArea && !entry.Has(kSkipped)) {
        ASSERT_LE(entry.DownloadCount, 3u) << line;
      }
    }
    // A random "!" sets the stop flag, so a new object takes over. The table is kept, and later
    // lines go on from the modes already reached.
    if (bundling->stopped()) bundling = std::make_unique<Bundling>(rig.session(), rig.table);
  }
}

}  // namespace
}  // namespace ks
