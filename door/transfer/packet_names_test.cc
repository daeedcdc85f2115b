/*
 * Checks the choice of a free local name against real directories, and both numbering schemes by
 * looking at the returned extension together with the counters left in the user record.
 */
#include "door/transfer/packet_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

TEST(PacketNamesTest, LocalQwkTakesTheFirstFreeOfTenNames) {
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "KOVABBS.QWK"},
      {{"KOVABBS.QWK"}, "KOVABBS.QW1"},
      {{"KOVABBS.QWK", "KOVABBS.QW1"}, "KOVABBS.QW2"},
      // A gap is taken, even with later names present.
      {{"KOVABBS.QWK", "KOVABBS.QW2"}, "KOVABBS.QW1"},
      // Names on disk in another case count as present.
      {{"kovabbs.qwk"}, "KOVABBS.QW1"},
      {{"KOVABBS.QWK", "KOVABBS.QW1", "KOVABBS.QW2", "KOVABBS.QW3", "KOVABBS.QW4", "KOVABBS.QW5",
        "KOVABBS.QW6", "KOVABBS.QW7", "KOVABBS.QW8", "KOVABBS.QW9"},
       "KOVABBS.QWK"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps the files of one case from counting as taken in the
    // next.
    fixture::TempDir dir;
    for (const std::string& name : c.present) platform::WriteWholeFile({}, dir.path() + name, "x");
    EXPECT_EQ(FreeLocalQwkName({}, dir.path(), "KOVABBS.QWK"), c.expected)
        << c.present.size() << " present";
  }
}

TEST(PacketNamesTest, NumericExtensionsRunFromOneTo999) {
  struct Case {
    uint16_t next;
    std::string extension;
    uint16_t after;
  };
  // The values sit on both sides of each limit: 0 and 1000 lie just outside the range and restart
  // at 1, while 999 is still used and leaves 1000 behind.
  for (const Case& c : {Case{0, ".1", 2}, Case{1, ".1", 2}, Case{57, ".57", 58},
                        Case{999, ".999", 1000}, Case{1000, ".1", 2}, Case{65535, ".1", 2}}) {
    DoorUserRec user;
    user.Set(DoorUserRec::NumericExtensions, 1);
    user.Set(DoorUserRec::NextPacketNumber, c.next);
    EXPECT_EQ(NextBlueWaveExtension(&user, {SecondsOf(2001, 3, 5, 12, 0, 0), 1}), c.extension)
        << c.next;
    EXPECT_EQ(user.Get(DoorUserRec::NextPacketNumber), c.after);
    // Numeric numbering must leave the day counters alone.
    EXPECT_EQ(user.Get(DoorUserRec::LastPacketTime), 0);
  }
}

TEST(PacketNamesTest, DayOfWeekExtensionsCountThePacketsOfTheDay) {
  DoorUserRec user;
  const int32_t monday = SecondsOf(2001, 3, 5, 8, 0, 0);
  const int32_t monday_night = SecondsOf(2001, 3, 5, 23, 59, 59);
  const int32_t tuesday = SecondsOf(2001, 3, 6, 0, 0, 1);
  std::vector<std::string> names;
  // Ten packets at 08:00 take the digits 0 to 9. The eleventh, at 23:59:59, still belongs to the
  // same day, so its count of 10 gives the digit 0 again.
  for (int i = 0; i < 11; ++i)
    names.push_back(NextBlueWaveExtension(&user, {i < 10 ? monday : monday_night, 1}));
  // Only two seconds later, but past midnight, so the count starts over.
  names.push_back(NextBlueWaveExtension(&user, {tuesday, 2}));
  const std::vector<std::string> expected = {".MO0", ".MO1", ".MO2", ".MO3", ".MO4", ".MO5",
                                             ".MO6", ".MO7", ".MO8", ".MO9", ".MO0", ".TU0"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(user.Get(DoorUserRec::LastPacketTime), tuesday);
  EXPECT_EQ(user.Get(DoorUserRec::PacketsToday), 0);
  // The weekday is passed in and not worked out from the seconds; 0 stands for Sunday.
  EXPECT_EQ(NextBlueWaveExtension(&user, {SecondsOf(2001, 3, 11, 9, 0, 0), 0}), ".SU0");
}

}  // namespace
}  // namespace ks
