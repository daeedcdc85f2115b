/*
 * Checks the second choice of messages against selection bytes kept in a real table file in a
 * temporary directory. AddArea plays the first pass: it marks the new messages that HoldBack lets
 * through, sets the counts and appends the bytes. A test then changes an entry's Mode or limits,
 * calls Reevaluate and compares the marks that Chosen reads back, along with totals and flags.
 * Begin has to come before AddArea, because it empties the entries and the file.
 */
#include "door/scan/scan_select.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

constexpr uint8_t kNew = kIsNew;
constexpr uint8_t kPers = kIsPersonal;
constexpr uint8_t kAll = kIsToAll;
constexpr uint8_t kKey = kIsKeywordHit;
constexpr uint8_t kFilt = kIsFilterHit;

// A scan table whose areas are given as their selection bytes; the first
// pass's choice is made for them as the scan makes it.
class SelectTest : public ::testing::Test {
 protected:
  void Begin(uint32_t areas, ScanLimits limits = {}) {
    table.Begin(drives, dir.path() + "SCANTABL.1", areas, limits);
  }
  void AddArea(uint32_t area, std::string bytes) {
    ScanAreaEntry& entry = table.Entry(area);
    entry.Mode = kScannedMode;
    // Read before the append below: the current end of the file is where this area's first byte
    // will land.
    entry.SelectionOffset = table.FileSize();
    entry.MessageCount = entry.TotalCount = static_cast<uint32_t>(bytes.size());
    for (char& c : bytes) {
      uint8_t b = static_cast<uint8_t>(c);
      if ((b & kIsNew) == 0) continue;
      ++entry.NewCount;
      bool is_private = IsPrivateArea(area);
      if (is_private || !HoldBack(table, entry.DownloadCount)) {
        c = static_cast<char>(b | kIsSelected);
        ++entry.DownloadCount;
        if (!is_private) ++table.SelectedTotal;
      }
    }
    table.AppendBytes(bytes);
  }
  // The chosen messages of an area as a string of 0 and 1.
  std::string Chosen(uint32_t area) {
    std::string bytes;
    table.ReadBlock(area, 0, table.Entry(area).MessageCount, &bytes);
    std::string marks;
    for (char c : bytes) marks += IsBundled(static_cast<uint8_t>(c)) ? '1' : '0';
    return marks;
  }
  static std::string Bytes(std::initializer_list<uint8_t> list) {
    return std::string(list.begin(), list.end());
  }

  fixture::TempDir dir;
  platform::DriveMap drives;
  ScanTable table;
};

TEST_F(SelectTest, ModesDecideInTheirOrder) {
  // By index, messages 0 to 5 are new, 6 is personal but old, 7 is ineligible. Keyword mode takes
  // 1, 3, 4 and 5; with kFilterOut the filter hits 4 and 5 drop out, which leaves 01010000.
  const std::string bytes = Bytes({kNew, kNew | kPers, kNew | kAll, kNew | kKey,
                                   kNew | kKey | kFilt, kNew | kPers | kFilt, kPers, kIneligible});
  struct Case {
    uint16_t bits;
    const char* chosen;
  } cases[] = {
      {0, "11111100"},
      {kPersonalOnly, "01000100"},
      {kToAllOnly, "00100000"},
      {kKeywordMode, "01011100"},
      {kKeywordMode | kPersonalOnly | kToAllOnly, "01011100"},  // K before P before A
      {kPersonalOnly | kToAllOnly, "01000100"},
      {kFilterOut, "11110000"},
      {kKeywordMode | kFilterOut, "01010000"},
  };
  for (const Case& c : cases) {
    Begin(4);
    AddArea(3, bytes);
    table.Entry(3).Mode |= c.bits;
    Reevaluate(table, 3);
    EXPECT_EQ(Chosen(3), c.chosen) << c.bits;
    EXPECT_EQ(table.SelectedTotal, table.Entry(3).DownloadCount);
    // Counts are over the new messages considered, whatever is chosen.
    EXPECT_EQ(table.Entry(3).PersonalCount, 2u);
    // Messages 4 and 5 count here even when kFilterOut keeps them out.
    EXPECT_EQ(table.Entry(3).FilterCount, 2u);
  }
}

TEST_F(SelectTest, SkippedAreaGivesItsMessagesBackToThePacketLimit) {
  ScanLimits limits;
  limits.MaxPacketMessages = 5;
  Begin(5, limits);
  AddArea(3, std::string(5, kNew));
  AddArea(4, std::string(5, kNew));
  ASSERT_EQ(table.Entry(4).DownloadCount, 0u);
  ASSERT_TRUE(table.PacketLimitHit);

  table.Entry(3).Mode |= kSkipped;
  Reevaluate(table, 3);
  EXPECT_EQ(table.Entry(3).DownloadCount, 0u);
  EXPECT_EQ(table.SelectedTotal, 0u);
  Reevaluate(table, 4);
  EXPECT_EQ(Chosen(4), "11111");
  EXPECT_EQ(table.SelectedTotal, 5u);
}

TEST_F(SelectTest, LastAndFirstTakeMessagesOfAnyAge) {
  // old, old, new, personal-old, new, ineligible, new
  const std::string bytes = Bytes({0, 0, kNew, kPers, kNew, kIneligible, kNew});
  // Backwards from index 6 with limit 4, LastN passes over the ineligible 5 and takes 6, 4, 3 and
  // 2. FirstN starts at 2, the first new message, and with limit 100 finds only 2, 3, 4 and 6, so
  // its limit drops to 4.
  struct Case {
    uint16_t bits;
    uint32_t limit;
    const char* chosen;
    uint32_t kept_limit;
  } cases[] = {
      {kLastN, 4, "0011101", 4},           {kLastN, 100, "1111101", 6},
      {kLastN, 0, "0000000", 0},           {kLastN | kPersonalOnly, 4, "0001000", 1},
      {kFirstN, 3, "0011100", 3},          {kFirstN, 100, "0011101", 4},
      {kFirstN | kLastN, 2, "0000101", 2},  // L wins
  };
  for (const Case& c : cases) {
    Begin(3);
    AddArea(3, bytes);
    ScanAreaEntry& entry = table.Entry(3);
    entry.Mode |= c.bits;
    entry.LastLimit = entry.FirstLimit = c.limit;
    Reevaluate(table, 3);
    EXPECT_EQ(Chosen(3), c.chosen) << c.bits << " " << c.limit;
    EXPECT_EQ((c.bits & kLastN) ? entry.LastLimit : entry.FirstLimit, c.kept_limit);
  }
}

TEST_F(SelectTest, AreaLimitHoldsBackAndRaisesItsFlagOnly) {
  ScanLimits limits;
  limits.MaxAreaMessages = 2;
  Begin(3, limits);
  AddArea(3, std::string(4, kNew));
  // AddArea has already raised this flag at its third message; lowered here, it can only be raised
  // again by Reevaluate.
  table.AreaLimitHit = false;
  table.Entry(3).Mode |= kLastN;
  table.Entry(3).LastLimit = 4;
  Reevaluate(table, 3);
  EXPECT_EQ(Chosen(3), "0011");
  EXPECT_EQ(table.Entry(3).LastLimit, 2u);
  EXPECT_TRUE(table.AreaLimitHit);
  EXPECT_FALSE(table.PacketLimitHit);
  EXPECT_FALSE(table.UserLimitHit);
}

TEST_F(SelectTest, PrivateAreasStayOutOfTheLimitsAndTheTotal) {
  ScanLimits limits;
  limits.MaxAreaMessages = 1;
  limits.MessageLimit = 1;
  Begin(3, limits);
  AddArea(kPrivateMailArea, std::string(3, kNew | kPers));
  AddArea(3, std::string(1, kNew));
  ASSERT_EQ(table.SelectedTotal, 1u);
  table.Entry(kPrivateMailArea).Mode |= kPersonalOnly;
  Reevaluate(table, kPrivateMailArea);
  EXPECT_EQ(Chosen(kPrivateMailArea), "111");
  EXPECT_EQ(table.SelectedTotal, 1u);
  // Taking the three private messages off the total would wrap the unsigned 1 below zero, so it
  // has to stay as it is.
  table.Entry(kPrivateMailArea).Mode |= kSkipped;
  Reevaluate(table, kPrivateMailArea);
  EXPECT_EQ(table.SelectedTotal, 1u);
}

TEST_F(SelectTest, LargeAreasAreWalkedAcrossBlocks) {
  Begin(4);
  std::string big(200000, 0);
  // The new messages lie more than 64 KiB apart. With LastN and limit 2 age does not matter, so
  // the old message 199998 is chosen beside 199999.
  big[0] = big[70000] = big[199999] = kNew;
  AddArea(3, big);
  AddArea(4, std::string(2, kNew));
  table.Entry(3).Mode |= kLastN;
  table.Entry(3).LastLimit = 2;
  Reevaluate(table, 3);
  std::string chosen = Chosen(3);
  EXPECT_EQ(chosen.find('1'), 199998u);
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), '1'), 2);

  // Assigned, not added, so kLastN is gone: the three new messages are chosen and the mark on
  // 199998 has to be cleared.
  table.Entry(3).Mode = kEverythingMode;
  Reevaluate(table, 3);
  chosen = Chosen(3);
  EXPECT_EQ(std::count(chosen.begin(), chosen.end(), '1'), 3);
  EXPECT_EQ(chosen[70000], '1');
  // The next area's bytes are untouched.
  EXPECT_EQ(Chosen(4), "11");
}

TEST_F(SelectTest, UnscannedAreasAreLeftAlone) {
  Begin(4);
  table.Entry(4).Mode = kLastN;
  table.Entry(4).LastLimit = 3;
  Reevaluate(table, 4);
  // Area 99 is beyond AreaCount, where Entry would throw, so the number has to be checked before
  // the entry is fetched.
  Reevaluate(table, 99);
  EXPECT_EQ(table.Entry(4).LastLimit, 3u);
  EXPECT_EQ(table.SelectedTotal, 0u);
}

}  // namespace
}  // namespace ks
