/*
 * Checks how the source of the area selection is chosen, what each source loads, and how readable
 * bases are numbered. The fixture writes five bases, two of them locked, into a temporary
 * directory that also serves as scan and message directory. Each test sets the mode and any scan
 * file first, because Prepare reads both when it is called.
 */
#include "common/doorfiles/area_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/doorfiles/area_scan_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

constexpr std::string_view kLocked = "S255";

bool Readable(const MsgBaseRec& base) { return base.Get(MsgBaseRec::ReadCondition) != kLocked; }

TEST(ChooseOwnSelectionTest, ModeAndTheCallersChoiceDecide) {
  struct Case {
    uint8_t mode, own_area_config;
    bool own;
  };
  // Modes 0 and 1 are paired with the opposite choice to show that it is ignored. Mode 7 must act
  // like 2, and a choice of 2 is not a yes.
  const Case cases[] = {
      {0, 1, false}, {1, 0, true}, {2, 1, true}, {2, 0, false}, {7, 1, true}, {2, 2, false},
  };
  for (const Case& c : cases) {
    SetupRec setup;
    setup.Set(SetupRec::AreaConfigMode, c.mode);
    DoorUserRec user;
    user.Set(DoorUserRec::OwnAreaConfig, c.own_area_config);
    EXPECT_EQ(ChooseOwnSelection(setup, user), c.own) << int{c.mode} << int{c.own_area_config};
  }
}

class AreaSelectionTest : public ::testing::Test {
 protected:
  AreaSelectionTest() {
    setup_.Set(SetupRec::ScanPath, dir_.path());
    config_.Set(HostConfigRec::MessageDir, dir_.path());
    user_.Set(DoorUserRec::OwnAreaConfig, 1);
    // With 0 here the caller would count as never having visited, and no new base would be
    // returned.
    user_.Set(DoorUserRec::LastVisit, 946684800);
    AddBase("ONE", 1, true);
    // Number 5000 sits second in the file, so a result in file order cannot be mistaken for one
    // sorted by number.
    AddBase("LOCKED", 5000, false);
    AddBase("TWO", 2, true);
    AddBase("THREE", 3, true);
    AddBase("SHUT", 4, false);
    EXPECT_EQ(bases_.OpenNative(dir_.path() + "MBASES.DAT"), 0);
  }
  void AddBase(std::string_view stem, uint16_t number, bool readable) {
    MsgBaseRec base = fixture::LocalBase(stem, number, "Base");
    if (!readable) base.Set(MsgBaseRec::ReadCondition, kLocked);
    fixture::AddMessageBase(dir_.path(), base);
  }
  std::vector<MsgBaseRec> Prepare() {
    // Door record 4 and host record 2 differ, so using the wrong one would miss 4.SCN.
    SelectionPlace place{drives_, setup_, config_, 4, 2};
    return selection_.PrepareAreaSelection(place, user_, bases_, Readable,
                                           [this](int percent) { shown_.push_back(percent); });
  }

  // Declared first and so destroyed last: bases_ has a file open in this directory.
  fixture::TempDir dir_;
  platform::DriveMap drives_;
  SetupRec setup_;
  HostConfigRec config_{GenerationA()};
  DoorUserRec user_;
  MsgBaseFile bases_;
  AreaSelection selection_;
  std::vector<int> shown_;
};

TEST_F(AreaSelectionTest, OwnFileOfTheDoorRecordNumberIsLoaded) {
  setup_.Set(SetupRec::AreaConfigMode, 2);
  ASSERT_EQ(platform::WriteWholeFile(drives_, dir_.path() + "4.SCN",
                                     std::string(AreaScanRec::Of(2, true).view()) +
                                         std::string(AreaScanRec::Of(5000, true).view())),
            0);
  const std::vector<MsgBaseRec> announced = Prepare();
  EXPECT_TRUE(selection_.UseOwnSelection());
  ASSERT_EQ(announced.size(), 2u);  // ONE and THREE; LOCKED is known, SHUT is locked
  EXPECT_EQ(announced[0].Get(MsgBaseRec::BaseNumber), 1);
  EXPECT_EQ(announced[1].Get(MsgBaseRec::BaseNumber), 3);
  // The new bases 1, 3 and 4 were added unselected. Base 5000 stays selected although the caller
  // cannot read it.
  EXPECT_EQ(selection_.SelectedList(), (std::vector<uint16_t>{2, 5000}));
  EXPECT_TRUE(selection_.IsSelected(5000));
  EXPECT_FALSE(selection_.IsSelected(1));
  EXPECT_TRUE(shown_.empty());
  EXPECT_FALSE(platform::RegularFileExists(drives_, dir_.path() + "ONE.SCN"));
}

TEST_F(AreaSelectionTest, HostFilesAreUsedWithoutANotice) {
  setup_.Set(SetupRec::AreaConfigMode, 0);
  // The length is passed because the bytes contain zeros; without it the string would end after
  // the first byte.
  ASSERT_EQ(platform::WriteWholeFile(drives_, dir_.path() + "TWO.SCN",
                                     std::string("\x01\0\0\0\0\x00\0\0\0\0", 10)),
            0);
  EXPECT_TRUE(Prepare().empty());
  EXPECT_FALSE(selection_.UseOwnSelection());
  // Only TWO has a scan file, and it leaves that base out. The four without one count as selected,
  // locked or not.
  EXPECT_EQ(selection_.SelectedList(), (std::vector<uint16_t>{1, 5000, 3, 4}));
  // Five bases make 20 percent each.
  EXPECT_EQ(shown_, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_FALSE(platform::RegularFileExists(drives_, dir_.path() + "4.SCN"));
}

TEST_F(AreaSelectionTest, ReadableBasesAreNumberedInListOrder) {
  selection_.NumberReadableBases(bases_, Readable);
  EXPECT_EQ(selection_.BaseListNumber(), (std::vector<uint32_t>{1, 0, 2, 3, 0}));
  EXPECT_EQ(selection_.ReadableBaseCount(), 3u);

  // Numbering again starts over.
  selection_.NumberReadableBases(bases_, [](const MsgBaseRec&) { return false; });
  // Unreadable bases keep their entry, so the index still matches the record number.
  EXPECT_EQ(selection_.BaseListNumber(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(selection_.ReadableBaseCount(), 0u);
}

}  // namespace
}  // namespace ks
