// The area selection screen through the real door: commands, ranges, forced
// areas and pages, with the caller's own .SCN file, the host's scan files
// and USERS.KS read back while and after he uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/host_scan_rec.h"
#include "tests/e2e/config_visit.h"
#include "tests/fixture/message_fixture.h"

namespace ks::e2e {
namespace {

// Begins after the highest area number, so it matches whether the prompt offers 1-7 or 1-35.
constexpr char kSelectionPrompt[] = ",],[,Q=Quit,?=Commands List)\r\n: ";

// Two numberings meet in these tests. The screen counts areas from 1, with Private Mail and
// Private Netmail first, so the first readable base is area 3. The scan files hold the base
// numbers 10 to 15. Base 11 is locked and gets no area, so area 3 is base 10 but area 4 is base
// 12, and area 7 is base 15.
class AreaScreenTest : public ConfigVisit {
 protected:
  // General (area 3), a base the caller may not read (no area), Chat (4),
  // the forced News (5), Tech (6) and Files (7).
  void AddBases() {
    const std::string data = bbs_.NativeDir("data");
    fixture::AddMessageBase(data, fixture::LocalBase("GENERAL", 10, "|09General"));
    // A condition this caller does not meet. The base keeps its record in the caller's scan file,
    // but it must not take up a number on the screen.
    MsgBaseRec locked = fixture::LocalBase("LOCKED", 11, "Locked");
    locked.Set(MsgBaseRec::ReadCondition, "s255");
    fixture::AddMessageBase(data, locked);
    fixture::AddMessageBase(data, fixture::LocalBase("CHAT", 12, "Chat"));
    fixture::AddMessageBase(data, fixture::ForcedBase("NEWS", 13, "News"));
    fixture::AddMessageBase(data, fixture::LocalBase("TECH", 14, "Tech"));
    fixture::AddMessageBase(data, fixture::LocalBase("FILES", 15, "Files"));
  }
  // Joins one record per pair in the given order. Tests compare the result with the whole file, so
  // a missing, extra or reordered record fails just as a wrong flag does.
  static std::string Scan(const std::vector<std::pair<uint16_t, bool>>& records) {
    std::string bytes;
    for (auto [number, selected] : records) bytes.append(AreaScanRec::Of(number, selected).view());
    return bytes;
  }
  std::string OwnScan() { return ReadWhole(bbs_.NativeDir("scan") + "0.SCN"); }
  void WriteOwnScan(const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the door is started.
    std::ofstream(bbs_.NativeDir("scan") + "0.SCN", std::ios::binary) << bytes;
  }
  // A returning caller of the own selection file, at the area screen.
  void StartAtAreas(const std::vector<std::pair<uint16_t, bool>>& selection) {
    // Changes to bbs_.setup() must come before StartAtAreas, as this line writes the host's files.
    // The bases, the door record and the scan file have to be in place before Start, because the
    // door reads them from disk.
    bbs_.WriteAll();
    written_ = true;
    AddBases();
    GiveDoorRecord([](DoorUserRec&) {});
    WriteOwnScan(Scan(selection));
    Start();
    EnterConfig();
    Answer(kConfigPrompt, "c");
  }
  // Types a command at the area prompt and waits for its pause.
  void Command(const std::string& keys) {
    // Enter is added here because a typed list of numbers needs it; q, ?, ] and [ act as single
    // keys and are sent without it.
    Answer(kSelectionPrompt, keys + "\r");
    ASSERT_TRUE(session_.WaitFor(kPause)) << Shown();
    // Returns once the door is reading again, so that the key sent by Continue answers the pause.
    ASSERT_TRUE(session_.WaitUntilWaitingForInput());
  }
  // What the last command showed between its echo and its pause.
  std::string Since(size_t from) {
    // The offset counts raw output bytes, so the text is cut first and stripped of its escape
    // sequences afterwards; the other way round it would start too late.
    return fixture::WithoutEscapes(session_.caller_output().substr(from));
  }
  void Continue() { session_.Send("\r"); }
  void LeaveAreas() { Answer(kSelectionPrompt, "q"); }
};

TEST_F(AreaScreenTest, RangesTogglesAndPseudoAreas) {
  // The caller does not meet this condition either, so he is not exempt and News must be reported
  // as forced in the steps below.
  bbs_.setup().Set(SetupRec::ForcedAreaExemptAcs, "s255");
  StartAtAreas({{10, false}, {11, false}, {12, true}, {13, false}, {14, false}, {15, false}});

  // Each step starts from the state the previous one left, so steps cannot be reordered or dropped
  // on their own. Without a sign a number toggles: 3-5 turns General on and Chat off, because Chat
  // started selected. A plus selects and a minus clears whatever the state was, which is why +7 +7
  // reports the same result twice.
  struct Step {
    const char* command;
    const char* shown;
    std::vector<std::pair<uint16_t, bool>> scan;  // 0.SCN after it
    int mail;                                     // ScanPrivateMail, ScanPrivateNetmail after it
    int netmail;
  };
  // The last step shows how a line is split at blanks. "5-" lacks its end and "-" has no number at
  // all, so both are reported with an empty text; "x" is shown in upper case; and the Q in "3Q"
  // belongs to the word and does not quit.
  const std::vector<Step> steps = {
      {"3-5",
       "Area #3 \"General\" WILL be scanned.\r\nArea #4 \"Chat\" WILL NOT be scanned.\r\n"
       "Area #5 \"News\" ignored -- area is forced.\r\n",
       {{10, true}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}},
       1,
       1},
      {"+3-5",
       "Area #3 \"General\" WILL be scanned.\r\nArea #4 \"Chat\" WILL be scanned.\r\n"
       "Area #5 \"News\" ignored -- area is forced.\r\n",
       {{10, true}, {11, false}, {12, true}, {13, false}, {14, false}, {15, false}},
       1,
       1},
      {"-*",
       "Area #1 \"Private Mail\" WILL NOT be scanned.\r\n"
       "Area #2 \"Private Netmail\" WILL NOT be scanned.\r\n"
       "Area #3 \"General\" WILL NOT be scanned.\r\nArea #4 \"Chat\" WILL NOT be scanned.\r\n"
       "Area #5 \"News\" ignored -- area is forced.\r\nArea #6 \"Tech\" WILL NOT be scanned.\r\n"
       "Area #7 \"Files\" WILL NOT be scanned.\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}},
       0,
       0},
      {"1-2",
       "Area #1 \"Private Mail\" WILL be scanned.\r\n"
       "Area #2 \"Private Netmail\" WILL be scanned.\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}},
       1,
       1},
      {"2",
       "Area #2 \"Private Netmail\" WILL NOT be scanned.\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}},
       1,
       0},
      {"+7 +7",
       "Area #7 \"Files\" WILL be scanned.\r\nArea #7 \"Files\" WILL be scanned.\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, true}},
       1,
       0},
      // Nothing at all for a reversed range, for numbers past the last area
      // (the unreadable base has none), and for an end past 32 bits.
      {"2-1 8 99 +8-65535 4294967296",
       "Invalid area number \"4294967296\".\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, true}},
       1,
       0},
      {"5- - x 3Q",
       "Invalid area number \"\".\r\nInvalid area number \"\".\r\n"
       "Invalid area number \"X\".\r\nInvalid area number \"3Q\".\r\n",
       {{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, true}},
       1,
       0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    ASSERT_TRUE(session_.WaitFor(kSelectionPrompt)) << Shown();
    ASSERT_TRUE(session_.WaitUntilWaitingForInput());
    // Taken once the door is waiting for input, so the old page and prompt lie before this offset
    // and what follows belongs to this command.
    const size_t from = session_.caller_output().size();
    session_.Send(std::string(step.command) + "\r");
    ASSERT_TRUE(session_.WaitFor(kPause)) << Shown();
    const std::string shown = Since(from);
    EXPECT_NE(shown.find(std::string("\r\n\r\n") + step.shown), std::string::npos) << shown;
    // The search above would accept further area lines around the expected ones; equal counts rule
    // them out. For the reversed range and the numbers past the end the expected count is 0.
    EXPECT_EQ(CountOf(shown, "Area #"), CountOf(step.shown, "Area #")) << shown;
    // Read while the door stands at the pause: a command must reach the file at once, not when the
    // caller leaves.
    EXPECT_EQ(OwnScan(), Scan(step.scan));
    EXPECT_EQ(DoorRecord().Get(DoorUserRec::ScanPrivateMail), step.mail);
    EXPECT_EQ(DoorRecord().Get(DoorUserRec::ScanPrivateNetmail), step.netmail);
    ASSERT_TRUE(session_.WaitUntilWaitingForInput());
    Continue();
  }
  LeaveAreas();
  LeaveDoor();
  // The same state as after the last step, so leaving the screen and the door must not change the
  // file again.
  EXPECT_EQ(OwnScan(),
            Scan({{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, true}}));
}

TEST_F(AreaScreenTest, QAsTheFirstKeyLeavesAndHelpIsOptional) {
  StartAtAreas({{10, true}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}});
  // The first page: areas 1 to 7, the selected ones marked, the prompt's
  // highest number 7.
  ASSERT_TRUE(session_.WaitFor("  1 \xFEPrivate Mail")) << Shown();
  // The \xFE character marks a selected area; an unselected one such as Chat has a blank in its
  // place.
  ASSERT_TRUE(session_.WaitFor("  3 \xFEGeneral")) << Shown();
  ASSERT_TRUE(session_.WaitFor("  4  Chat")) << Shown();
  ASSERT_TRUE(session_.WaitFor("Base(s) Selection (1-7,],[,Q=Quit,?=Commands List)"));
  Answer(": ", "?");
  // Sends no keys. It waits for the message shown when there is no help file, and the next line
  // answers the pause.
  Answer("\r\nArea commands help file not available.\r\n\r\n", "");
  Answer(kPause, "\r");
  Answer(kSelectionPrompt, "q");  // leaves at once
  LeaveDoor();
  EXPECT_EQ(Shown().find("Locked"), std::string::npos);
  // Neither ? nor q may be taken for the start of a number list, which would end in this message.
  EXPECT_EQ(Shown().find("Invalid area number"), std::string::npos);
}

// Runs with the same files and the same command for both values of the parameter, which says
// whether the caller is exempt from forced areas.
class ForcedAreaTest : public AreaScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ForcedAreaTest, ForcedAreasChangeOnlyForExemptCallers) {
  const bool exempt = GetParam();
  bbs_.setup().Set(SetupRec::ForcePrivateMail, 1);
  bbs_.setup().Set(SetupRec::ForcedAreaExemptAcs, exempt ? "" : "s255");
  StartAtAreas({{10, false}, {11, false}, {12, false}, {13, false}, {14, false}, {15, false}});
  // A forced area shows ! where the selection mark would be. An exempt caller sees the real state
  // instead: Private Mail on, and News off, as its record for base 13 says.
  ASSERT_TRUE(session_.WaitFor(exempt ? "  1 \xFEPrivate Mail" : "  1 !Private Mail")) << Shown();
  ASSERT_TRUE(session_.WaitFor(exempt ? "  5  News" : "  5 !News")) << Shown();
  // Unsigned numbers toggle, so the exempt caller turns Private Mail off and News on. For the
  // other caller both stay as they were.
  Command("1 5");
  const std::string shown = Shown();
  if (exempt) {
    EXPECT_NE(shown.find("Area #1 \"Private Mail\" WILL NOT be scanned.\r\n"
                         "Area #5 \"News\" WILL be scanned.\r\n"),
              std::string::npos)
        << shown;
  } else {
    EXPECT_NE(shown.find("Area #1 \"Private Mail\" ignored -- area is forced.\r\n"
                         "Area #5 \"News\" ignored -- area is forced.\r\n"),
              std::string::npos)
        << shown;
  }
  Continue();
  LeaveAreas();
  LeaveDoor();
  EXPECT_EQ(DoorRecord().Get(DoorUserRec::ScanPrivateMail), exempt ? 0 : 1);
  EXPECT_EQ(OwnScan(),
            Scan({{10, false}, {11, false}, {12, false}, {13, exempt}, {14, false}, {15, false}}));
}

INSTANTIATE_TEST_SUITE_P(Exemption, ForcedAreaTest, ::testing::Bool());

TEST_F(AreaScreenTest, ThirtyFiveAreasMakeTwoPages) {
  // Sets up the files itself because StartAtAreas would add the six usual bases. 33 bases and the
  // two private areas make 35.
  bbs_.WriteAll();
  written_ = true;
  std::vector<std::pair<uint16_t, bool>> selection;
  for (uint16_t k = 1; k <= 33; ++k) {
    // Base k becomes area k + 2 behind the two private areas, and its title carries that number:
    // base 1 is "Title 3" and base 33 is "Title 35".
    fixture::AddMessageBase(
        bbs_.NativeDir("data"),
        fixture::LocalBase("B" + std::to_string(k), k, "Title " + std::to_string(k + 2)));
    selection.emplace_back(k, false);
  }
  GiveDoorRecord([](DoorUserRec&) {});
  WriteOwnScan(Scan(selection));
  Start();
  EnterConfig();
  Answer(kConfigPrompt, "c");
  // Area 34 is the last on the first page, yet the prompt already offers numbers up to 35.
  ASSERT_TRUE(session_.WaitFor(" 34  Title 34")) << Shown();
  ASSERT_TRUE(session_.WaitFor("(1-35,")) << Shown();

  // "]" twice: the second page, then the same again; "[" the first.
  for (const char* key : {"]", "]", "["}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(session_.WaitUntilWaitingForInput());
    const size_t from = session_.caller_output().size();
    session_.Send(key);
    ASSERT_TRUE(session_.WaitFor(kSelectionPrompt)) << Shown();
    const std::string page = Since(from);
    // Made a std::string first, since comparing two const char pointers would compare addresses.
    // The second page holds area 35 alone, so areas 1 and 34 must be missing from it.
    const bool second = std::string(key) == "]";
    EXPECT_EQ(page.find(" 35  Title 35") != std::string::npos, second) << page;
    EXPECT_EQ(page.find(" 34  Title 34") != std::string::npos, !second) << page;
    // Accepts the line with or without its mark; this test is about pages, not about what is
    // selected.
    EXPECT_EQ(page.find("  1  Private Mail") != std::string::npos ||
                  page.find("  1 \xFEPrivate Mail") != std::string::npos,
              !second);
  }
  ASSERT_TRUE(session_.WaitUntilWaitingForInput());
  session_.Send("q");
  LeaveDoor();
}

TEST_F(AreaScreenTest, HostScanFilesFollowTheScreen) {
  // In this mode the choices are kept in the host's scan files, one per base, and not in the
  // caller's own file, which starts out empty here.
  bbs_.setup().Set(SetupRec::AreaConfigMode, 0);
  StartAtAreas({});
  const std::string msgs = bbs_.NativeDir("msgs");
  auto new_scan = [&](const char* stem) {
    const std::string bytes = ReadWhole(msgs + stem + ".SCN");
    // Callers are numbered from 1 and records lie one after another, so caller 1 is at offset 0
    // and caller 3 would be at twice the record size.
    const size_t at = (fixture::BbsFixture::kCaller - 1) * HostScanRec::kSize;
    EXPECT_GE(bytes.size(), at + HostScanRec::kSize);
    return HostScanRec(bytes.substr(at, HostScanRec::kSize)).Get(HostScanRec::NewScan);
  };
  // The visit's start gave him fresh, selected records everywhere.
  ASSERT_TRUE(session_.WaitFor(kSelectionPrompt)) << Shown();
  EXPECT_EQ(new_scan("GENERAL"), 1);
  EXPECT_EQ(new_scan("CHAT"), 1);
  // Removed while the door waits at its prompt, after it has already drawn the page with this base
  // on it.
  ASSERT_TRUE(std::filesystem::remove(msgs + "CHAT.SCN"));

  ASSERT_TRUE(session_.WaitUntilWaitingForInput());
  // Both areas are to be cleared, but Chat's scan file is gone and the change cannot be stored.
  // The answer expected for area 4 is therefore that it WILL be scanned.
  session_.Send("-3 -4\r");
  ASSERT_TRUE(
      session_.WaitFor("Area #3 \"General\" WILL NOT be scanned.\r\n"
                       "Area #4 \"Chat\" WILL be scanned.\r\n"))
      << Shown();
  ASSERT_TRUE(session_.WaitFor(kPause));
  EXPECT_EQ(new_scan("GENERAL"), 0);
  // A scan file gone missing is left alone, not made again.
  EXPECT_FALSE(std::filesystem::exists(msgs + "CHAT.SCN"));
  ASSERT_TRUE(session_.WaitUntilWaitingForInput());
  Continue();
  // The page drawn again shows the change from SelectedList.
  ASSERT_TRUE(session_.WaitFor("  3  General")) << Shown();
  Answer(kSelectionPrompt, "+3\r");
  ASSERT_TRUE(session_.WaitFor("Area #3 \"General\" WILL be scanned.")) << Shown();
  Answer(kPause, "\r");
  LeaveAreas();
  LeaveDoor();
  EXPECT_EQ(new_scan("GENERAL"), 1);
}

}  // namespace
}  // namespace ks::e2e
