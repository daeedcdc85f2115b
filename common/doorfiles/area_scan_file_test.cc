/*
 * Checks the selection file byte by byte against real files in a temporary directory. A test adds
 * bases to the list, writes a starting selection file where it needs one, runs a load, set or
 * read, and then compares both the returned values and the file's whole contents. The expected
 * contents are built from number and selection pairs with the same record type the code uses.
 */
#include "common/doorfiles/area_scan_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// A base the caller may not read carries this condition.
constexpr std::string_view kLocked = "S255";

class OwnScanFileTest : public ::testing::Test {
 protected:
  void AddBase(uint16_t number, bool readable = true) {
    MsgBaseRec base = fixture::LocalBase("B" + std::to_string(number), number, "Base");
    if (!readable) base.Set(MsgBaseRec::ReadCondition, kLocked);
    fixture::AddMessageBase(dir_.path(), base);
  }
  // Opened at the first load, after the test has added its bases, and then kept open for later
  // loads. Tests that only set or read a selection never get here and need no list of bases.
  MsgBaseFile& Bases() {
    if (!bases_.is_open()) {
      EXPECT_EQ(bases_.OpenNative(dir_.path() + "MBASES.DAT"), 0);
    }
    return bases_;
  }
  // Stands in for the real access check: a base is readable unless its condition equals kLocked,
  // so no caller record is needed.
  OwnSelection Load(bool announce) {
    return LoadOwnSelection(drives_, file_, Bases(), announce, [](const MsgBaseRec& base) {
      return base.Get(MsgBaseRec::ReadCondition) != kLocked;
    });
  }
  static std::string Records(const std::vector<std::pair<uint16_t, bool>>& records) {
    std::string bytes;
    for (auto [number, selected] : records) bytes.append(AreaScanRec::Of(number, selected).view());
    return bytes;
  }
  // Replaces the whole file with raw bytes, which lets a test leave a cut-off record at its end.
  void WriteScan(std::string_view bytes) {
    ASSERT_EQ(platform::WriteWholeFile(drives_, file_, bytes), 0);
  }
  std::string Contents() {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, file_, &contents), 0);
    return contents;
  }
  static std::vector<uint16_t> Numbers(const std::vector<MsgBaseRec>& bases) {
    std::vector<uint16_t> numbers;
    for (const MsgBaseRec& base : bases) numbers.push_back(base.Get(MsgBaseRec::BaseNumber));
    return numbers;
  }

  // Must stay the first member: file_ is built from its path, and members are initialised in order
  // of declaration. bases_ comes last and so is destroyed before the directory.
  fixture::TempDir dir_;
  platform::DriveMap drives_;
  std::string file_ = OwnScanFileName(dir_.path(), 12);
  MsgBaseFile bases_;
};

// Both ends of the 16-bit range, written without padding.
TEST_F(OwnScanFileTest, FileIsNamedByTheDoorRecordNumber) {
  EXPECT_EQ(OwnScanFileName("C:\\KS\\SCAN\\", 0), "C:\\KS\\SCAN\\0.SCN");
  EXPECT_EQ(OwnScanFileName("C:\\KS\\SCAN\\", 65535), "C:\\KS\\SCAN\\65535.SCN");
}

TEST_F(OwnScanFileTest, FirstFileHoldsEveryBaseUnselectedInListOrder) {
  AddBase(7);
  AddBase(3, false);
  AddBase(5);
  for (bool announce : {false, true}) {  // a first visit, and a returning caller's new file
    // Each pass must start without a file. Otherwise the second pass would find records for all
    // three bases and announce none. On the first pass there is nothing to delete, so the result
    // is not checked.
    platform::DeleteFile(drives_, file_);
    OwnSelection own = Load(announce);
    EXPECT_TRUE(own.selected.empty());
    EXPECT_EQ(Contents(), Records({{7, false}, {3, false}, {5, false}}));
    // Base 3 gets a record like the others but is locked, which leaves 7 and 5 in list order.
    const std::vector<uint16_t> announced =
        announce ? std::vector<uint16_t>{7, 5} : std::vector<uint16_t>{};
    EXPECT_EQ(Numbers(own.new_bases), announced);
  }
}

TEST_F(OwnScanFileTest, BaseAddedSinceTheLastVisitIsAppendedUnselectedAndAnnouncedIfReadable) {
  AddBase(1);
  AddBase(2);
  AddBase(8, false);  // new, but locked: appended, not announced
  AddBase(9);         // new
  // Record for a base that is gone (40) stays; a duplicate record counts.
  WriteScan(Records({{2, true}, {40, true}, {1, false}, {2, false}}));

  OwnSelection own = Load(true);
  // Base 2 is listed once, from its selected record; its later unselected duplicate neither adds
  // to the list nor takes it out.
  EXPECT_EQ(own.selected, (std::vector<uint16_t>{2, 40}));
  EXPECT_EQ(Numbers(own.new_bases), (std::vector<uint16_t>{9}));
  EXPECT_EQ(Contents(),
            Records({{2, true}, {40, true}, {1, false}, {2, false}, {8, false}, {9, false}}));

  // Nothing is new the next time.
  EXPECT_TRUE(Load(true).new_bases.empty());
  // Four records written at the start plus those for 8 and 9; the second load added nothing.
  EXPECT_EQ(Contents().size(), 6 * AreaScanRec::kSize);
}

TEST_F(OwnScanFileTest, AnyBaseNumberAndAnyNumberOfSelectionsAreHeld) {
  // More than 4000 selected bases, numbers up to 65535.
  std::vector<std::pair<uint16_t, bool>> records;
  // Gives 65535 - 60000 + 1 = 5536 records. The counter is wider than 16 bits because a uint16_t
  // would wrap to 0 after 65535 and the loop would not end.
  for (uint32_t n = 60000; n <= 65535; ++n) records.emplace_back(static_cast<uint16_t>(n), true);
  WriteScan(Records(records));
  AddBase(65535);  // seen already
  AddBase(4096);   // new
  AddBase(0);      // new

  OwnSelection own = Load(true);
  // Stops the test on a wrong size, since front and back need a list that is not empty.
  ASSERT_EQ(own.selected.size(), records.size());
  EXPECT_EQ(own.selected.front(), 60000);
  EXPECT_EQ(own.selected.back(), 65535);
  // The order is that of the list of bases, not numeric.
  EXPECT_EQ(Numbers(own.new_bases), (std::vector<uint16_t>{4096, 0}));
  records.emplace_back(4096, false);
  records.emplace_back(0, false);
  EXPECT_EQ(Contents(), Records(records));
}

TEST_F(OwnScanFileTest, PartialRecordIsIgnoredAndCoveredByTheNextRecord) {
  AddBase(1);
  AddBase(2);
  WriteScan(Records({{1, true}}) + std::string("\x02", 1));  // a record cut after 1 byte

  OwnSelection own = Load(true);
  EXPECT_EQ(own.selected, (std::vector<uint16_t>{1}));
  EXPECT_EQ(Numbers(own.new_bases), (std::vector<uint16_t>{2}));
  // The record for base 2 starts right after the first one, over the stray byte. Written at the
  // end of the file instead, it would sit one byte off its boundary.
  EXPECT_EQ(Contents(), Records({{1, true}, {2, false}}));
}

TEST_F(OwnScanFileTest, SetOwnSelectedChangesEveryRecordOfTheBaseAndNoOther) {
  const std::string tail = "\x07";
  WriteScan(Records({{5, false}, {6, true}, {5, false}}) + tail);
  SetOwnSelected(drives_, file_, 5, true);
  // Records are rewritten in place by number, so both records of base 5 change while base 6 and
  // the stray last byte keep their values.
  EXPECT_EQ(Contents(), Records({{5, true}, {6, true}, {5, true}}) + tail);
  SetOwnSelected(drives_, file_, 6, false);
  SetOwnSelected(drives_, file_, 99, true);  // no record: none is made
  EXPECT_EQ(Contents(), Records({{5, true}, {6, false}, {5, true}}) + tail);
}

TEST_F(OwnScanFileTest, ReadOwnSelectedAnswersFromTheFirstRecordOfTheBase) {
  // A duplicate record of base 5 disagrees with the first; a partial record
  // naming base 9 at the end is no record.
  WriteScan(Records({{5, true}, {6, false}, {5, false}}) + std::string("\x09", 1));
  EXPECT_EQ(ReadOwnSelected(drives_, file_, 5), std::optional<bool>(true));
  EXPECT_EQ(ReadOwnSelected(drives_, file_, 6), std::optional<bool>(false));
  EXPECT_EQ(ReadOwnSelected(drives_, file_, 9), std::nullopt);
  EXPECT_EQ(ReadOwnSelected(drives_, file_, 65535), std::nullopt);
}

}  // namespace
}  // namespace ks
