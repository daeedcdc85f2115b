#include "door/qwk/written_lists.h"

#include <gtest/gtest.h>

#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

TEST(WrittenListsTest, StartTakesTheBaseAreasThatTakePartAndGrowsWhenNeeded) {
  fixture::TempDir dir;
  platform::DriveMap drives;
  ScanTable table;
  table.Begin(drives, dir.path() + "SCANTABL.1", 7, {});
  table.Entry(kPrivateMailArea).Mode = kScannedMode;  // not a base
  table.Entry(3).Mode = kScannedMode;
  table.Entry(4).Mode = kScannedMode | kSkipped;
  table.Entry(6).Mode = kInScan;  // area 5 is not scanned

  WrittenAreaList list;
  StartWrittenAreaList(table, &list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.entries(), (std::vector<WrittenAreaEntry>{{0, 0, 0, 0}, {0, 3, 0, 0}}));

  // A writer takes the next entry and resets it.
  WrittenAreaEntry& first = list.TakeNext(3);
  first = {1, 3, 9, 1234};
  list.TakeNext(3);
  list.TakeNext(4);  // beyond what the list was started with
  EXPECT_EQ(list.Filled().size(), 3u);
  EXPECT_EQ(list.Filled()[0], (WrittenAreaEntry{1, 3, 9, 1234}));
  EXPECT_EQ(list.Filled()[2], (WrittenAreaEntry{0, 4, 0, 0}));

  StartWrittenAreaList(table, &list);
  EXPECT_TRUE(list.empty());
  FreeWrittenAreaList(&list);
  EXPECT_TRUE(list.entries().empty());
}

}  // namespace
}  // namespace ks
