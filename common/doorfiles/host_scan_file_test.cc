/*
 * Checks the host's scan files byte by byte in a temporary directory. HostScanFileTest points
 * MessageDir at that directory and covers reading, extending and setting one user's record.
 * HostSelectionTest builds on it, adding an MBASES.DAT beside the scan files and loading the
 * selection over all its bases. Expected file contents are built from whole records, so a lost or
 * misplaced record shows as a difference.
 */
#include "common/doorfiles/host_scan_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/host_scan_records.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::ScanFileBytes;
using fixture::ScanRecord;

std::string Fresh(int count) {
  return ScanFileBytes(std::vector<HostScanRec>(static_cast<size_t>(count), HostScanRec::Fresh()));
}

class HostScanFileTest : public ::testing::Test {
 protected:
  HostScanFileTest() { config_.Set(HostConfigRec::MessageDir, dir_.path()); }

  std::string FileOf(std::string_view stem) { return dir_.path() + std::string(stem) + ".SCN"; }
  // A failed ASSERT returns from this helper only; the calling test runs on, marked as failed.
  void WriteScan(std::string_view stem, std::string_view bytes) {
    ASSERT_EQ(platform::WriteWholeFile(drives_, FileOf(stem), bytes), 0);
  }
  // EXPECT here, since gtest's ASSERT macros need a function returning void.
  std::string Contents(std::string_view stem) {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, FileOf(stem), &contents), 0);
    return contents;
  }
  int Read(const MsgBaseRec& base, uint16_t user, HostScanRec* rec) {
    return ReadHostScanRecord(drives_, config_, base, user, rec);
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  HostConfigRec config_{GenerationA()};
  MsgBaseRec general_ = fixture::LocalBase("GENERAL", 1, "General");
};

TEST_F(HostScanFileTest, FileIsTheBaseStemInTheMessageDirectory) {
  config_.Set(HostConfigRec::MessageDir, "C:\\RG\\MSGS\\");
  EXPECT_EQ(HostScanFileName(config_, general_), "C:\\RG\\MSGS\\GENERAL.SCN");
}

TEST_F(HostScanFileTest, MissingFileIsCreatedWithSelectedRecordsUpToTheCaller) {
  // Starts as {0, 99}, unlike a fresh record, so the expected result must have come from the read.
  HostScanRec rec = ScanRecord(0, 99);
  ASSERT_EQ(Read(general_, 3, &rec), 0);
  EXPECT_EQ(rec, HostScanRec::Fresh());
  EXPECT_EQ(Contents("GENERAL"), Fresh(3));
}

TEST_F(HostScanFileTest, ShortFileIsExtendedAndLongerOneReadAsItIs) {
  const HostScanRec first = ScanRecord(0, 946684800);
  const HostScanRec second = ScanRecord(0, 7);
  struct Case {
    std::string before;
    uint16_t user;
    HostScanRec expected;
    std::string after;
  };
  // The partial case has 5 + 2 bytes and user 3. One whole record counts, so two fresh ones are
  // appended after 3 bytes of padding: 7 + 3 + 10 = 20 bytes. User 3 reads bytes 10 to 14, the
  // first fresh record, and the file ends with one record more than he needs.
  const Case cases[] = {
      {ScanFileBytes({first}), 3, HostScanRec::Fresh(), ScanFileBytes({first}) + Fresh(2)},
      {ScanFileBytes({first, second}), 2, second, ScanFileBytes({first, second})},
      {ScanFileBytes({first, second}), 1, first, ScanFileBytes({first, second})},
      // A record cut off at the end is completed, not shifted into the next.
      {ScanFileBytes({first}) + std::string("\x00\x01", 2), 3, HostScanRec::Fresh(),
       ScanFileBytes({first}) + std::string("\x00\x01\0\0\0", 5) + Fresh(2)},
  };
  for (const Case& c : cases) {
    WriteScan("GENERAL", c.before);
    HostScanRec rec;
    ASSERT_EQ(Read(general_, c.user, &rec), 0);
    EXPECT_EQ(rec, c.expected) << c.user;
    EXPECT_EQ(Contents("GENERAL"), c.after) << c.user;
  }
}

TEST_F(HostScanFileTest, FailuresAreReportedAndLeaveTheRecordAlone) {
  const HostScanRec before = ScanRecord(0, 5);
  HostScanRec rec = before;
  EXPECT_EQ(Read(general_, 0, &rec), 100);  // user 0 has no record
  // A missing directory makes creating the file fail; `rec` must survive both this failure and the
  // one for user 0.
  config_.Set(HostConfigRec::MessageDir, dir_.path() + "gone/");
  EXPECT_NE(Read(general_, 1, &rec), 0);
  EXPECT_EQ(rec, before);
}

TEST_F(HostScanFileTest, SetHostNewScanChangesOnlyTheCallersSelection) {
  WriteScan("GENERAL", ScanFileBytes({ScanRecord(1, 10), ScanRecord(1, 20)}));
  SetHostNewScan(drives_, config_, general_, 2, false);
  EXPECT_EQ(Contents("GENERAL"), ScanFileBytes({ScanRecord(1, 10), ScanRecord(0, 20)}));

  // A file too short for the caller is extended first.
  SetHostNewScan(drives_, config_, general_, 4, false);
  // Users 3 and 4 were both appended as {1, 0}; only then was user 4 switched off, giving {0, 0}.
  EXPECT_EQ(Contents("GENERAL"), ScanFileBytes({ScanRecord(1, 10), ScanRecord(0, 20),
                                                ScanRecord(1, 0), ScanRecord(0, 0)}));

  // A base without a scan file is skipped; no file is made.
  MsgBaseRec other = fixture::LocalBase("OTHER", 2, "Other");
  SetHostNewScan(drives_, config_, other, 1, true);
  EXPECT_FALSE(platform::RegularFileExists(drives_, FileOf("OTHER")));
}

class HostSelectionTest : public HostScanFileTest {
 protected:
  void AddBase(std::string_view stem, uint16_t number) {
    fixture::AddMessageBase(dir_.path(), fixture::LocalBase(stem, number, "Base"));
  }
  // Opens MBASES.DAT anew on each call and collects the progress values in call order.
  std::vector<uint16_t> Load(uint16_t user, std::vector<int>* shown) {
    MsgBaseFile bases;
    EXPECT_EQ(bases.OpenNative(dir_.path() + "MBASES.DAT"), 0);
    return LoadHostSelection(drives_, config_, bases, user,
                             [shown](int percent) { shown->push_back(percent); });
  }
};

// The result follows the order the bases were added, not their numbers. For user 2, OFF holds 0
// and drops out, while ON holds 2, which counts as set just like 1. NOFILE and SHORT each gain a
// fresh record for him.
TEST_F(HostSelectionTest, BasesWithoutTheCallersRecordCountAsSelected) {
  AddBase("NOFILE", 4100);
  AddBase("OFF", 2);
  AddBase("SHORT", 65535);
  AddBase("ON", 3);
  WriteScan("OFF", ScanFileBytes({ScanRecord(1, 0), ScanRecord(0, 50)}));
  WriteScan("SHORT", ScanFileBytes({ScanRecord(0, 0)}));
  WriteScan("ON", ScanFileBytes({ScanRecord(0, 0), ScanRecord(2, 50)}));

  std::vector<int> shown;
  EXPECT_EQ(Load(2, &shown), (std::vector<uint16_t>{4100, 65535, 3}));
  EXPECT_EQ(Contents("NOFILE"), Fresh(2));
  EXPECT_EQ(Contents("SHORT"), ScanFileBytes({ScanRecord(0, 0)}) + Fresh(1));
  EXPECT_EQ(shown, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(HostSelectionTest, ProgressShowsEachFifthPercentAtMostOnce) {
  struct Case {
    int bases;
    std::vector<int> shown;
  };
  std::vector<int> every_fifth, every_tenth;
  for (int p = 5; p <= 100; p += 5) every_fifth.push_back(p);
  for (int p = 10; p <= 100; p += 10) every_tenth.push_back(p);
  const Case cases[] = {
      {1, {100}},          {3, {100}},  // 33, 67, 100
      {13, {15, 85, 100}},              // 7.7 -> 8, 15.4 -> 15, ... 84.6 -> 85
      {40, every_fifth},                // 2.5 -> 3 (halves up), 5, 7.5 -> 8, 10, ...
      {50, every_tenth},                // 2, 4, 6, ...: odd multiples of 5 never come
  };
  int added = 0;
  for (const Case& c : cases) {
    // The base list starts empty for each case, so N is c.bases; `added` keeps counting, so each
    // stem, and with it each scan file, is new.
    platform::DeleteFile(drives_, dir_.path() + "MBASES.DAT");
    for (int i = 0; i < c.bases; ++i) AddBase("B" + std::to_string(added++), 1);
    std::vector<int> shown;
    Load(1, &shown);
    EXPECT_EQ(shown, c.shown) << c.bases;
  }
}

TEST_F(HostSelectionTest, AScanFileThatCannotBeMadeIsUnrecoverable) {
  AddBase("GENERAL", 1);
  // MBASES.DAT still loads from the temporary directory; only the scan file's path is broken, so
  // the throw comes from there.
  config_.Set(HostConfigRec::MessageDir, dir_.path() + "gone/");
  std::vector<int> shown;
  EXPECT_THROW(Load(1, &shown), DosFailure);
}

}  // namespace
}  // namespace ks
