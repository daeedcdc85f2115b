/*
 * Runs KSMAINT through RunKsmaint on fixture trees of door and BBS files, then checks the exit
 * code, the screen text and the files left behind. A typical test writes users and selections,
 * calls RunOn with a fixed clock and reads the files back. Tests of refusals and failures take a
 * snapshot before and after the run and expect no difference. Table-driven tests build a new tree
 * for each case, so that no case sees the files of another. WriteUsersWithSelections gives each
 * selection a base number tied to its user, so a renumbered file still shows whose it was.
 */
#include "maint/ksmaint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "common/doorfiles/area_scan_rec.h"
#include "common/doorfiles/dupe_rec.h"
#include "common/platform/file.h"
#include "common/util/record.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/maint_tree.h"

namespace ks {
namespace {

using fixture::MaintTree;
using fixture::ReadFileBytes;
using fixture::WriteFileBytes;

constexpr int32_t kNow = 946684800;  // 1 January 2000
constexpr int32_t kDay = 86400;

// Rows and columns count from 1 here, while RowsSeen reads its cells from 0. On a blank row
// find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty string.
std::string RowText(const LocalScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text += static_cast<char>(screen.At(column, row).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The paths whose bytes differ, or that only one of the two holds.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : before) {
    auto found = after.find(path);
    if (found == after.end() || found->second != bytes) changed.push_back(path);
  }
  // The first loop cannot see a file that the run created, so this one looks for paths missing
  // from the earlier snapshot. An empty result therefore means the same paths with the same bytes.
  for (const auto& [path, bytes] : after)
    if (!before.contains(path)) changed.push_back(path);
  return changed;
}

// The door's own files: USERS.KS, DUPES.KS and the selections.
std::map<std::string, std::string> DoorFiles(const MaintTree& tree) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : tree.Files())
    if (path.starts_with("scan/") || path == "door/USERS.KS" || path == "door/DUPES.KS")
      files[path] = bytes;
  return files;
}

using Paths = std::vector<std::string>;

// Every row text the screen showed at any moment of a run, in the order
// first seen: the progress screens are cleared before the run ends.
class RowsSeen : public platform::ScreenView {
 public:
  void Present(const platform::ScreenCells& cells, int, int) override {
    for (int row = 0; row < kScreenRows; ++row) {
      std::string text;
      for (int column = 0; column < kScreenColumns; ++column)
        text += static_cast<char>(cells[row * kScreenColumns + column].character);
      text = text.substr(0, text.find_last_not_of(' ') + 1);
      // A text is kept once, whatever row it appears on, so redrawing a screen adds nothing, while
      // a counter adds a row for each new value it shows. The newline keeps a search from matching
      // across two rows.
      if (seen_.insert(text).second) rows_ += text + "\n";
    }
  }
  void Transcript(std::string_view) override {}
  const std::string& rows() const { return rows_; }

 private:
  std::set<std::string> seen_;
  std::string rows_;
};

struct MaintRun {
  int exit_code;
  std::string screen;
};

// Makes a new view, screen and clock for each call, so the returned text belongs to this run
// alone. The view is declared before the screen that is given its address, and so outlives it.
MaintRun RunOn(MaintTree& tree, std::vector<std::string> words, int64_t now = kNow) {
  RowsSeen seen;
  LocalScreen screen(&seen);
  fixture::FakeClock clock(now);
  const int code = RunKsmaint(screen, tree.bbs().Drives(), tree.DoorDir(), words, clock);
  return {code, seen.rows()};
}

// Users u0..u<n-1>, each with an <n>.SCN of its own: {100 + j, 1}.
void WriteUsersWithSelections(MaintTree& tree, const std::vector<int32_t>& last_visits) {
  std::vector<DoorUserRec> users;
  for (uint32_t j = 0; j < last_visits.size(); ++j) {
    users.push_back(MaintTree::User("u" + std::to_string(j), last_visits[j]));
    // The base number marks the owner: user 3 selects base 103, so a file holding 103 is that
    // user's under whatever number it has later.
    tree.WriteScan(j, {static_cast<uint16_t>(100 + j)});
  }
  tree.WriteUsers(users);
}

// The expected bytes of one selection record; joining several gives the expected content of a
// longer file.
std::string ScanOf(uint16_t base) { return std::string(AreaScanRec::Of(base, true).view()); }

// Starts each test with an empty but present USERS.KS, because a run without that file fails.
// Tests that need several trees, or one of another generation, make their own.
class KsmaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.WriteBbs();
    tree_.WriteUsers({});
  }
  MaintTree tree_;
};

// Users 2 and 5 were last seen 40 days ago, past the limit of 30. The others close up in order, so
// selection 3 becomes 2, 4 becomes 3 and 6 becomes 4, and with five users left the numbers 5 and 6
// must have no file.
TEST_F(KsmaintTest, NukeRemovesIdleUsersAndRenumbersTheOthersSelections) {
  const int32_t recent = kNow - kDay, idle = kNow - 40 * kDay;
  WriteUsersWithSelections(tree_, {recent, recent, idle, recent, recent, idle, recent});
  const MaintRun run = RunOn(tree_, {"NUKE=30"});
  ASSERT_EQ(run.exit_code, 0) << run.screen;

  EXPECT_EQ(tree_.UserNames(), (std::vector<std::string>{"u0", "u1", "u3", "u4", "u6"}));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(0)), ScanOf(100));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(1)), ScanOf(101));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(2)), ScanOf(103));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(3)), ScanOf(104));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(4)), ScanOf(106));
  EXPECT_FALSE(std::filesystem::exists(tree_.ScanFile(5)));
  EXPECT_FALSE(std::filesystem::exists(tree_.ScanFile(6)));
  // Nothing of the plan or its temporary names stays.
  for (const auto& [path, bytes] : tree_.Files()) {
    EXPECT_EQ(path.find("$"), std::string::npos) << path;
    EXPECT_EQ(path.find("~"), std::string::npos) << path;
    EXPECT_EQ(path.find("KSMAINT"), std::string::npos) << path;
  }
  EXPECT_NE(run.screen.find("Number nuked        [   2]"), std::string::npos) << run.screen;
  // The counter runs over the seven users there were at the start, not the five that stay.
  EXPECT_NE(run.screen.find("Current user number [   7/7   ]"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("Done!"), std::string::npos);
}

TEST_F(KsmaintTest, NukeOfTheLastUsersShrinksTheFileAndKeepsItWhenEmpty) {
  const int32_t recent = kNow - kDay, idle = kNow - 40 * kDay;
  WriteUsersWithSelections(tree_, {recent, recent, idle});
  ASSERT_EQ(RunOn(tree_, {"NUKE=30"}).exit_code, 0);
  EXPECT_EQ(tree_.UserNames(), (std::vector<std::string>{"u0", "u1"}));
  // Two whole records must be all that is left: the file is cut, not padded with blank records.
  EXPECT_EQ(ReadFileBytes(tree_.UsersFile()).size(), 2 * DoorUserRec::kSize);
  EXPECT_FALSE(std::filesystem::exists(tree_.ScanFile(2)));

  // Now all three users go. USERS.KS must stay with no bytes in it, since a run that finds the
  // file missing ends with an error.
  WriteUsersWithSelections(tree_, {idle, 0, idle});
  ASSERT_EQ(RunOn(tree_, {"NUKE=30"}).exit_code, 0);
  ASSERT_TRUE(std::filesystem::exists(tree_.UsersFile()));
  EXPECT_EQ(std::filesystem::file_size(tree_.UsersFile()), 0u);
  for (uint32_t n = 0; n < 3; ++n) EXPECT_FALSE(std::filesystem::exists(tree_.ScanFile(n)));
}

// The largest day count whose seconds fit in 32 bits still compares right:
// a user seen 30 days ago stays, one who never came back goes.
TEST_F(KsmaintTest, NukeOfTheLargestDayCountRemovesOnlyUsersThatOld) {
  // 24855 * 86400 is 2147472000, just under the 32-bit signed limit of 2147483647, and one day
  // more would pass it. A last visit of 0 lies only 10957 days before kNow, fewer than 24855, yet
  // that user is expected to go: 0 means no visit, not a date.
  WriteUsersWithSelections(tree_, {kNow - 30 * kDay, 0});
  ASSERT_EQ(RunOn(tree_, {"NUKE=24855"}).exit_code, 0);
  EXPECT_EQ(tree_.UserNames(), (std::vector<std::string>{"u0"}));
}

TEST_F(KsmaintTest, RunsThatChangeNothingLeaveEveryFileAsItWas) {
  // Each tree holds 150 dupe records, so a MaxDupes of 200 or 150 leaves nothing to drop. With 0
  // or -5 the file must also stay as it is, not be emptied. A day count of 0, below 0 or above
  // 24855 nukes nobody.
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int16_t max_dupes;
    std::string shown;      // on the screen
    std::string not_shown;  // not on the screen
  } cases[] = {
      {"NUKE=0", {"NUKE=0"}, 100, "No user is nuked", ""},
      {"NUKE=ABC", {"NUKE=ABC"}, 100, "Done!", "Nuking"},
      {"days past 24855", {"nuke=24856"}, 100, "No user is nuked", ""},
      {"negative days", {"NUKE=-4"}, 100, "No user is nuked", ""},
      {"no idle user", {"NUKE=30"}, 100, "Number nuked        [   0]", ""},
      {"MaxDupes 0", {"PACKDUPES"}, 0, "Packing DUPES.KS", ""},
      {"MaxDupes negative", {"PACKDUPES"}, -5, "Packing DUPES.KS", ""},
      {"fewer dupes than MaxDupes", {"PACKDUPES"}, 200, "Packing DUPES.KS", ""},
      {"exactly MaxDupes", {"PACKDUPES"}, 150, "Packing DUPES.KS", ""},
      {"clean selections", {"PACKSCAN"}, 100, "Packing", ""},
      {"syntax screen", {"NUKE=1", "BOGUS"}, 100, "Syntax  : KSMAINT.EXE <option(s)>", "Done!"},
  };
  for (const Case& c : cases) {
    MaintTree tree;
    tree.bbs().setup().Set(SetupRec::MaxDupes, c.max_dupes);
    tree.WriteBbs();
    // 100 and 101 are the bases the two users select, so PACKSCAN finds nothing to drop; nobody
    // selects 7.
    tree.AddBases({100, 101, 7});
    // The second user has been away two days, so NUKE=1 would remove that user if a valid word
    // still took effect beside BOGUS.
    WriteUsersWithSelections(tree, {kNow - kDay, kNow - 2 * kDay});
    tree.WriteDupes(150);
    const auto before = tree.Files();
    const MaintRun run = RunOn(tree, c.words);
    EXPECT_EQ(run.exit_code, 0) << c.what << "\n" << run.screen;
    EXPECT_EQ(Changed(before, tree.Files()), Paths{}) << c.what;
    EXPECT_NE(run.screen.find(c.shown), std::string::npos) << c.what << "\n" << run.screen;
    // Searching for an empty string succeeds at position 0, so a case that names no unwanted text
    // has to skip this check.
    if (!c.not_shown.empty()) {
      EXPECT_EQ(run.screen.find(c.not_shown), std::string::npos) << c.what << "\n" << run.screen;
    }
  }
}

TEST_F(KsmaintTest, PackDupesKeepsTheNewestRecordsInOrder) {
  tree_.bbs().setup().Set(SetupRec::MaxDupes, 100);
  // Written again because SetUp wrote the tree before MaxDupes was set.
  tree_.WriteBbs();
  tree_.WriteDupes(150);
  const std::string old = ReadFileBytes(tree_.DupesFile());
  const MaintRun run = RunOn(tree_, {"PACKDUPES"});
  ASSERT_EQ(run.exit_code, 0) << run.screen;
  // 150 records with a limit of 100 lose the first 50, the oldest; the other 100 must match byte
  // for byte.
  EXPECT_EQ(ReadFileBytes(tree_.DupesFile()), old.substr(50 * DupeRec::kSize));
  EXPECT_NE(run.screen.find("Packing DUPES.KS [100%]"), std::string::npos) << run.screen;
}

TEST_F(KsmaintTest, PackScanDropsGoneBasesFromSelectionsOfAnyLength) {
  tree_.AddBases({1, 3});
  tree_.WriteUsers(
      {MaintTree::User("a", kNow), MaintTree::User("b", kNow), MaintTree::User("c", kNow)});
  // User 0: a selection longer than the old 8192-record buffer, half of it
  // of bases that are gone, with the kept records at both of its ends.
  std::vector<uint16_t> long_selection;
  std::string long_expected;
  for (uint32_t i = 0; i < 9000; ++i) {
    // Every fourth entry is base 1, the even ones between are base 3, and the odd ones are 1000 +
    // i, which is not in MBASES.DAT. The list starts 1, 1001, 3, 1003, and 4500 of its 9000
    // records are expected to stay.
    const uint16_t base = i % 2 == 0 ? (i % 4 == 0 ? 1 : 3) : static_cast<uint16_t>(1000 + i);
    long_selection.push_back(base);
    if (i % 2 == 0) long_expected += ScanOf(base);
  }
  tree_.WriteScan(0, long_selection);
  // User 1 has no file; user 2 a partial record at the end.
  tree_.WriteScan(2, {3, 9, 1});
  // One byte past the last whole record. Packing must drop it together with base 9 and keep 3 and
  // 1 in their order.
  WriteFileBytes(tree_.ScanFile(2), ReadFileBytes(tree_.ScanFile(2)) + "\x01");
  // A file of no user is not touched.
  tree_.WriteScan(3, {9});

  const MaintRun run = RunOn(tree_, {"PACKSCAN"});
  ASSERT_EQ(run.exit_code, 0) << run.screen;
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(0)), long_expected);
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(2)), ScanOf(3) + ScanOf(1));
  EXPECT_EQ(ReadFileBytes(tree_.ScanFile(3)), ScanOf(9));
  // Packing must not create a selection for a user who had none.
  EXPECT_FALSE(std::filesystem::exists(tree_.ScanFile(1)));
  EXPECT_NE(run.screen.find("Current file    [       2.SCN]"), std::string::npos) << run.screen;
}

// Lower case and the other order do the same: NUKE runs before PACKDUPES.
TEST_F(KsmaintTest, OptionsInAnyOrderAndCaseDoTheSameWork) {
  std::map<std::string, std::string> results[2];
  const std::vector<std::string> orders[2] = {{"packdupes", "nuke=14"}, {"NUKE=14", "PACKDUPES"}};
  for (int i = 0; i < 2; ++i) {
    MaintTree tree;
    tree.bbs().setup().Set(SetupRec::MaxDupes, 10);
    tree.WriteBbs();
    // With a limit of 14 days the users last seen 20 days ago and never are removed, while 13 days
    // is still inside it.
    WriteUsersWithSelections(tree, {kNow - 20 * kDay, kNow, kNow - 13 * kDay, 0});
    tree.WriteDupes(25);
    ASSERT_EQ(RunOn(tree, orders[i]).exit_code, 0);
    EXPECT_EQ(tree.UserNames(), (std::vector<std::string>{"u1", "u2"}));
    EXPECT_EQ(std::filesystem::file_size(tree.DupesFile()), 10 * DupeRec::kSize);
    results[i] = DoorFiles(tree);
  }
  // Both trees began with the same data, so equal files show that the order and case of the words
  // made no difference.
  EXPECT_EQ(Changed(results[0], results[1]), Paths{});
}

TEST_F(KsmaintTest, ScreensShowTheBannerAndTheWindowBelowIt) {
  LocalScreen screen;
  fixture::FakeClock clock(kNow);
  // No words lead to the syntax screen, which returns before any file is opened, so an empty drive
  // map is enough.
  EXPECT_EQ(RunKsmaint(screen, platform::DriveMap(), tree_.DoorDir(), {}, clock), 0);
  // The title with its leading space is 39 characters, and 38 spaces fill up the 77 columns
  // between the two blocks, 79 in all.
  EXPECT_EQ(RowText(screen, 2),
            "\xDB KSMAINT - Kovasend Maintenance Utility" + std::string(77 - 39, ' ') + "\xDB");
  EXPECT_EQ(screen.At(1, 2).attribute, 0x19);  // light blue on blue
  EXPECT_EQ(screen.window_top(), 7);
  EXPECT_EQ(RowText(screen, 7), "\xFE Syntax  : KSMAINT.EXE <option(s)>");
  EXPECT_EQ(RowText(screen, 8), "\xFE Options :");
  EXPECT_EQ(RowText(screen, 10),
            "  NUKE=<days>    Nukes users who haven't entered Kovasend in <days>");
  EXPECT_EQ(RowText(screen, 13),
            "                 from Kovasend's base selection records for all users.");
  // Trailing spaces are trimmed, so a length of at most 79 means that column 80 is blank in each
  // banner row.
  for (int row = 1; row <= 6; ++row) EXPECT_LE(RowText(screen, row).size(), 79u) << row;
}

// A node's activity log that a process holds open for writing is a node in
// the door; one that nobody holds open is left from a door that was killed.
TEST_F(KsmaintTest, RefusesWhileANodeIsInTheDoor) {
  const int32_t idle = kNow - 40 * kDay;
  WriteUsersWithSelections(tree_, {idle, kNow});
  const std::string log = tree_.TempDirPath() + "TEMPLOG.3";
  WriteFileBytes(log, "---------- visit\r\n");
  // X is not a digit, so this name yields no node number and must not count as a node in either
  // run.
  WriteFileBytes(tree_.TempDirPath() + "TEMPLOG.X", "");  // no node's
  {
    // The file is held only inside this block. Leaving it closes the log, and the same TEMPLOG.3
    // changes from a node in the door to a left-over for the second run.
    platform::File held;
    ASSERT_EQ(held.OpenNative(log, platform::OpenMode::kOpenAlways), 0);
    const auto before = tree_.Files();
    // User 0 is past the limit of 30 days, so unchanged files show that the refusal came before
    // NUKE.
    const MaintRun run = RunOn(tree_, {"NUKE=30", "PACKSCAN", "PACKDUPES"});
    EXPECT_EQ(run.exit_code, kMaintDoorInUse);
    EXPECT_EQ(Changed(before, tree_.Files()), Paths{});
    EXPECT_NE(run.screen.find("Node 3 is in the door"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("Nothing was changed."), std::string::npos) << run.screen;
  }
  // Nobody holds the log now, so the run notes it as left over and goes on to remove user 0.
  const MaintRun run = RunOn(tree_, {"NUKE=30"});
  EXPECT_EQ(run.exit_code, kMaintDone) << run.screen;
  EXPECT_EQ(tree_.UserNames(), (std::vector<std::string>{"u1"}));
  EXPECT_NE(run.screen.find("TEMPLOG.3 is left from a visit that did not end"), std::string::npos)
      << run.screen;
}

TEST_F(KsmaintTest, RefusesBbsFilesOfNoKnownGenerationBeforeChangingAnything) {
  struct Case {
    const char* what;
    std::function<void(MaintTree&)> spoil;
    std::string problem;
  } cases[] = {
      {"RENEGADE.DAT of no known size",
       [](MaintTree& tree) {
         const std::string name = tree.bbs().NativeDir("bbs") + "RENEGADE.DAT";
         WriteFileBytes(name, ReadFileBytes(name) + "x");
       },
       "a size of no BBS release this door knows"},
      {"MBASES.DAT of part records",
       [](MaintTree& tree) {
         const std::string name = tree.bbs().NativeDir("data") + "MBASES.DAT";
         WriteFileBytes(name, ReadFileBytes(name) + std::string(100, '\0'));
       },
       "MBASES.DAT is"},
  };
  for (const Case& c : cases) {
    MaintTree tree;
    tree.WriteBbs();
    // A last visit of 0 makes NUKE=1 remove both users if the run gets that far, so the snapshot
    // would catch a check that comes too late.
    WriteUsersWithSelections(tree, {0, 0});
    c.spoil(tree);
    const auto before = tree.Files();
    const MaintRun run = RunOn(tree, {"NUKE=1", "PACKSCAN"});
    EXPECT_EQ(run.exit_code, kMaintHostRefused) << c.what;
    EXPECT_EQ(Changed(before, tree.Files()), Paths{}) << c.what;
    EXPECT_NE(run.screen.find(c.problem), std::string::npos) << c.what << "\n" << run.screen;
  }
}

TEST_F(KsmaintTest, MissingOrDamagedFilesStopTheRunWithTheirErrorNumber) {
  struct Case {
    const char* what;
    std::function<void(MaintTree&)> spoil;
    int exit_code;
  } cases[] = {
      {"no SETUP.KS", [](MaintTree& tree) { std::filesystem::remove(tree.DoorDir() + "SETUP.KS"); },
       2},
      {"no USERS.KS", [](MaintTree& tree) { std::filesystem::remove(tree.UsersFile()); }, 2},
      {"no MBASES.DAT",
       [](MaintTree& tree) {
         std::filesystem::remove(tree.bbs().NativeDir("data") + "MBASES.DAT");
       },
       2},
      {"a damaged plan of renames",
       [](MaintTree& tree) { WriteFileBytes(tree.DoorDir() + "KSMAINT.JNL", "KSMJ\x01"); }, 100},
  };
  for (const Case& c : cases) {
    MaintTree tree;
    tree.WriteBbs();
    WriteUsersWithSelections(tree, {0, kNow});
    c.spoil(tree);
    // Taken after the damage is done, so that only what the run itself changes is compared.
    const auto before = tree.Files();
    const MaintRun run = RunOn(tree, {"NUKE=1"});
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\n" << run.screen;
    EXPECT_EQ(Changed(before, tree.Files()), Paths{}) << c.what;
    EXPECT_NE(run.screen.find("Runtime error " + std::to_string(c.exit_code) + " at "),
              std::string::npos)
        << c.what << "\n"
        << run.screen;
  }
}

// With DOS paths in the records, through the drive map; selection files
// are found whatever the case of their names, as the door finds them.
TEST(KsmaintDosPathTest, WorksThroughTheDriveMap) {
  MaintTree tree(HostGeneration::kA, fixture::PathStyle::kDos);
  tree.WriteBbs();
  tree.AddBases({1, 2});
  tree.WriteUsers(
      {MaintTree::User("gone", 0), MaintTree::User("kept", kNow), MaintTree::User("also", kNow)});
  tree.WriteScan(0, {1});
  // Written under a lower-case name to test the search for selection files. Base 9 does not exist,
  // so only base 2 should stay.
  WriteFileBytes(tree.ScanDir() + "1.scn", ScanOf(2) + ScanOf(9));
  tree.WriteScan(2, {1, 2});
  const MaintRun run = RunOn(tree, {"NUKE=7", "PACKSCAN"});
  ASSERT_EQ(run.exit_code, kMaintDone) << run.screen;
  EXPECT_EQ(tree.UserNames(), (std::vector<std::string>{"kept", "also"}));
  std::map<std::string, std::string> scan;
  for (const auto& [path, bytes] : tree.Files())
    if (path.starts_with("scan/")) scan[path] = bytes;
  // User 0 goes, so 1.scn becomes 0.SCN and 2.SCN becomes 1.SCN. Comparing the whole map also
  // catches an old name left beside the new one.
  EXPECT_EQ(scan, (std::map<std::string, std::string>{{"scan/0.SCN", ScanOf(2)},
                                                      {"scan/1.SCN", ScanOf(1) + ScanOf(2)}}));
  // The screen must show the DOS path from the setup, not the native directory it maps to.
  EXPECT_NE(run.screen.find("Packing C:\\SCAN\\*.SCN:"), std::string::npos) << run.screen;
}

// The base numbers come from MBASES.DAT in the layout of the BBS's own
// generation, whose records differ in size and offsets.
class KsmaintGenerationTest : public ::testing::TestWithParam<HostGeneration> {};

// NUKE runs first although it is named last: the selection of user 1 becomes 0.SCN and is then
// packed. Bases 5 and 4000 do not exist and are dropped, and 65535, 300 and 4 keep the order of
// the file, not that of the numbers.
TEST_P(KsmaintGenerationTest, PacksAndRenumbersOnEveryGeneration) {
  MaintTree tree(GetParam());
  tree.WriteBbs();
  // 300 does not fit in one byte and 65535 is the largest 16-bit number, so reading the field at a
  // wrong offset or width would lose records that should stay.
  tree.AddBases({4, 300, 65535});
  tree.WriteUsers({MaintTree::User("gone", 0), MaintTree::User("kept", kNow)});
  tree.WriteScan(0, {4});
  tree.WriteScan(1, {65535, 5, 300, 4000, 4});
  const MaintRun run = RunOn(tree, {"PACKSCAN", "NUKE=7"});
  ASSERT_EQ(run.exit_code, kMaintDone) << run.screen;
  EXPECT_EQ(tree.UserNames(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(ReadFileBytes(tree.ScanFile(0)), ScanOf(65535) + ScanOf(300) + ScanOf(4));
  EXPECT_FALSE(std::filesystem::exists(tree.ScanFile(1)));
}

// Repeats the test for each generation the fixture lists, so a new layout is covered once it is
// added there.
INSTANTIATE_TEST_SUITE_P(Generations, KsmaintGenerationTest, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks
