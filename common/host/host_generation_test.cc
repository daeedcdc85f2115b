#include "common/host/host_generation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

// The size checks that run before any record is read: every file of
// DataPath but the node's, whose number DOOR.SYS gives later.
TEST(CheckHostFileSizesTest, RefusesFilesOfOtherRecordsBeforeAnyIsRead) {
  struct Case {
    const char* what;
    HostGeneration generation;
    const char* file;  // in DataPath, replaced by `bytes`; null: as written
    size_t bytes;
    std::string problem;
  } cases[] = {
      {"the fixture's tree", HostGeneration::kA, nullptr, 0, ""},
      {"USERS.DAT of C records", HostGeneration::kA, "USERS.DAT", 4 * 562,
       "USERS.DAT is 2248 bytes, not a whole number of records of 1567 bytes as generation A "
       "keeps it"},
      {"USERS.DAT too short for the caller", HostGeneration::kB, "USERS.DAT", 512, ""},
      {"MEMAIL.DAT of an A record", HostGeneration::kC3, "MEMAIL.DAT", 272,
       "MEMAIL.DAT is 272 bytes, not a whole number of records of 413 bytes as generation C3 "
       "keeps it"},
      {"NODE1.DAT cut", HostGeneration::kC2, "NODE1.DAT", 1000, ""},
      {"HISTORY.DAT empty", HostGeneration::kC2, "HISTORY.DAT", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::TempDir dir;
    BbsFixture bbs(dir.path(), fixture::PathStyle::kNative, c.generation);
    bbs.WriteAll();
    if (c.file != nullptr) {
      std::ofstream(bbs.NativeDir("data") + c.file, std::ios::binary | std::ios::trunc)
          << std::string(c.bytes, '\0');
    }
    EXPECT_EQ(CheckHostFileSizes(bbs.Drives(), bbs.config()), c.problem);
  }
}

}  // namespace
}  // namespace ks
