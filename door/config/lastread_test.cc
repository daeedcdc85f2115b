/*
 * Runs both lastread operations on message and scan files made in a test rig, then compares the
 * scan files byte for byte with the records expected. Bases are added before the rig starts, and
 * keys are pressed before the call that reads them. The other users' records are compared along
 * with the caller's, so a write to the wrong record fails the test.
 */
#include "door/config/lastread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/util/date_time.h"
#include "tests/fixture/host_scan_records.h"
#include "tests/fixture/packet_test_rig.h"

namespace ks {
namespace {

using fixture::FixtureMessage;

using fixture::ScanFileBytes;
using fixture::ScanRecord;

class LastreadTest : public ::testing::Test {
 protected:
  std::string ScanFile(std::string_view stem) { return rig_.MsgDir() + std::string(stem) + ".SCN"; }
  void WriteScan(std::string_view stem, const std::vector<HostScanRec>& records) {
    // A failed ASSERT_EQ leaves this helper but not the test that called it.
    ASSERT_EQ(platform::WriteWholeFile({}, ScanFile(stem), ScanFileBytes(records)), 0);
  }
  std::string ReadScan(std::string_view stem) { return rig_.NativeFile(ScanFile(stem)); }
  bool ScanExists(std::string_view stem) { return platform::RegularFileExists({}, ScanFile(stem)); }

  fixture::PacketRig rig_;
};

// Five bases cover five outcomes: a file that holds the caller's record, no file, a file too
// short, a base with nothing written, and an area without the update flag. With u = 4 the caller's
// record is index 3, the one holding 44.
TEST_F(LastreadTest, DownloadMovesOnlyTheCallersPointerOfTheBasesWritten) {
  constexpr uint16_t u = 4;
  const std::vector<HostScanRec> others = {ScanRecord(1, 11), ScanRecord(0, 22), ScanRecord(1, 33),
                                           ScanRecord(1, 44), ScanRecord(1, 55)};
  for (const char* stem : {"HELD", "MISSING", "SHORT", "NOTWRITTEN", "NOUPDATE"})
    rig_.AddBase(fixture::LocalBase(stem, 1, stem));
  WriteScan("HELD", others);
  WriteScan("SHORT", {ScanRecord(1, 11)});
  WriteScan("NOTWRITTEN", others);
  WriteScan("NOUPDATE", others);
  rig_.Start({});
  for (uint32_t r = 0; r < 5; ++r)
    rig_.SetArea(AreaOfBaseRecord(r), "", r == 4 ? kInScan : kScannedMode);

  WrittenAreaList written;
  StartWrittenAreaList(rig_.table(), &written);
  for (uint32_t r = 0; r < 5; ++r) {
    WrittenAreaEntry& entry = written.TakeNext(r);
    // Entry 3 is taken but left as TakeNext gave it, which makes NOTWRITTEN a base without
    // messages. The others carry 1000 + r, so a pointer found in a file tells which entry it came
    // from.
    if (r != 3) entry = {1, r, 9, 1000 + static_cast<int32_t>(r)};
  }
  UpdateAfterDownload(rig_.session(), rig_.table(), written, u);

  std::vector<HostScanRec> held = others;
  held[u - 1] = ScanRecord(1, 1000);
  EXPECT_EQ(ReadScan("HELD"), ScanFileBytes(held));
  // A new scan file: every other user keeps what the host assumes without a
  // record; only the caller's record carries the pointer.
  EXPECT_EQ(ReadScan("MISSING"), ScanFileBytes({ScanRecord(1, 0), ScanRecord(1, 0),
                                                ScanRecord(1, 0), ScanRecord(1, 1001)}));
  EXPECT_EQ(ReadScan("SHORT"), ScanFileBytes({ScanRecord(1, 11)}));
  EXPECT_EQ(ReadScan("NOTWRITTEN"), ScanFileBytes(others));
  EXPECT_EQ(ReadScan("NOUPDATE"), ScanFileBytes(others));

  // Steps 1 to 3 of 5 moved the figure; the two skipped entries did not.
  const std::string& shown = rig_.Transcript();
  EXPECT_NE(shown.find("\xFE Updating lastread pointers (0%)  "), std::string::npos);
  EXPECT_NE(shown.find("(60%) "), std::string::npos);
  // 3 of 5 is 60%; an 80% would mean that NOTWRITTEN had got as far as Step.
  EXPECT_EQ(shown.find("(80%)"), std::string::npos);
}

// The early return looks at the list, not at the areas: one entry is enough to show the figure,
// even though the loop then skips it.
TEST_F(LastreadTest, FigureIsShownEvenWhenNoBaseWantsItsPointerMoved) {
  rig_.AddBase(fixture::LocalBase("GENERAL", 1, "General"));
  WriteScan("GENERAL", {ScanRecord(1, 5), ScanRecord(1, 6)});
  rig_.Start({});
  rig_.SetArea(AreaOfBaseRecord(0), "", kInScan);
  WrittenAreaList written;
  StartWrittenAreaList(rig_.table(), &written);
  written.TakeNext(0) = {1, 0, 0, 999};
  UpdateAfterDownload(rig_.session(), rig_.table(), written, 2);
  EXPECT_EQ(ReadScan("GENERAL"), ScanFileBytes({ScanRecord(1, 5), ScanRecord(1, 6)}));
  EXPECT_NE(rig_.Transcript().find("Updating lastread pointers"), std::string::npos);

  // With no base written at all there is nothing to show.
  fixture::PacketRig other;
  other.Start({});
  StartWrittenAreaList(other.table(), &written);
  UpdateAfterDownload(other.session(), other.table(), written, 2);
  EXPECT_EQ(other.Transcript().find("Updating"), std::string::npos);
}

TEST_F(LastreadTest, ResetByDaysPointsBeforeMidnightOfTheDayChosen) {
  // The rig's clock: 5 March 2001, 12:00.
  const int32_t march3 = SecondsOf(2001, 3, 3, 10, 0, 0);
  const int32_t march4 = SecondsOf(2001, 3, 4, 23, 59, 0);
  const int32_t today = SecondsOf(2001, 3, 5, 8, 0, 0);
  FixtureMessage post;
  for (int32_t at : {march3, march4, today}) {
    post.posted_at = at;
    fixture::WriteMessage(rig_.MsgDir(), "GENERAL", post);
  }
  // The loop leaves post at today's time, so FRESH has no message before the midnight of any case
  // below and its pointer becomes 0.
  fixture::WriteMessage(rig_.MsgDir(), "FRESH", post);  // posted today only
  rig_.AddBase(fixture::LocalBase("GENERAL", 1, "General"));
  rig_.AddBase(fixture::LocalBase("FRESH", 2, "Fresh"));
  rig_.AddBase(fixture::LocalBase("EMPTY", 3, "No messages"));
  rig_.AddBase(fixture::LocalBase("NOSCAN", 4, "No scan file"));
  rig_.AddBase(fixture::LocalBase("OTHER", 5, "Not selected"));
  rig_.Start({1, 2, 3, 4});

  struct Case {
    std::string keys;
    int32_t general;  // the caller's new pointer of GENERAL
  };
  // Typing 1 puts the limit at 4 March 00:00, which leaves march3 as the last earlier message.
  // Typing 2 puts it at 3 March 00:00, before march3 at 10:00, so the pointer falls to 0.
  const Case cases[] = {
      {"0\r", march4},  // today's messages are new
      {"1\r", march3},
      {"x2\r", 0},  // only digits are taken: 2 days back
      {"999\r", 0},
  };
  // The old pointer lies after today's message, so it equals none of the new values expected and a
  // base passed over by mistake is noticed. The caller is user 2 here, hence the second record.
  const HostScanRec first = ScanRecord(0, 77), old = ScanRecord(1, today + 100);
  for (const Case& c : cases) {
    for (const char* stem : {"GENERAL", "FRESH", "EMPTY", "OTHER"}) WriteScan(stem, {first, old});
    rig_.keyboard().Press(c.keys);
    ResetByDays(rig_.session());
    EXPECT_EQ(ReadScan("GENERAL"), ScanFileBytes({first, ScanRecord(1, c.general)})) << c.keys;
    EXPECT_EQ(ReadScan("FRESH"), ScanFileBytes({first, ScanRecord(1, 0)})) << c.keys;
    EXPECT_EQ(ReadScan("EMPTY"), ScanFileBytes({first, ScanRecord(1, 0)})) << c.keys;
    EXPECT_EQ(ReadScan("OTHER"), ScanFileBytes({first, old})) << c.keys;
    EXPECT_FALSE(ScanExists("NOSCAN"));
  }
  EXPECT_NE(rig_.Transcript().find("Days back to reset lastread pointers: "), std::string::npos);
  // OTHER is the last of five bases and is not selected; the figure still reaches 100% because a
  // base is stepped before its selection is tested.
  EXPECT_NE(rig_.Transcript().find("(100%)"), std::string::npos);
  EXPECT_EQ(rig_.session().terminal->state().AllowedChars, PrintableAscii());
}

TEST_F(LastreadTest, ResetByDaysRefusesAnEmptyAnswer) {
  rig_.AddBase(fixture::LocalBase("GENERAL", 1, "General"));
  WriteScan("GENERAL", {ScanRecord(1, 5), ScanRecord(1, 6)});
  rig_.Start({1});
  rig_.keyboard().Press("\r");
  const int64_t slept = rig_.clock().slept_ms();
  ResetByDays(rig_.session());
  EXPECT_NE(rig_.Transcript().find("Illegal value, aborted.\r\n"), std::string::npos);
  EXPECT_EQ(rig_.Transcript().find("Updating"), std::string::npos);
  EXPECT_EQ(ReadScan("GENERAL"), ScanFileBytes({ScanRecord(1, 5), ScanRecord(1, 6)}));
  EXPECT_GE(rig_.clock().slept_ms() - slept, 1000);
}

}  // namespace
}  // namespace ks
