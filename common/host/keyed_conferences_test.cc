/*
 * Tests reading and looking up keyed conferences, first on sample host data and then on files
 * built in a temporary directory. The crafted files are assembled from records made by one helper,
 * cut short or altered byte by byte, and written over each other under the one name the reader
 * opens.
 */
#include "common/host/keyed_conferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/host/keyed_conference_rec.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// The closing slash is needed because the reader appends the file name directly to this path.
const std::string kSampleData =
    std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125/RENEGADE/DATA/";

TEST(KeyedConferences, ConferencesOfARealHost) {
  // Sample data may be absent on a machine; the test is then skipped rather than failed.
  if (!std::filesystem::exists(kSampleData + "CONFRENC.DAT")) {
    GTEST_SKIP() << "no sample host data in " << kSampleData;
  }
  const platform::DriveMap drives;
  const KeyedConference general{'@', "General", ""};
  const KeyedConference all{'A', "All File/Message Areas", "s25"};
  EXPECT_EQ(ReadKeyedConferences(drives, kSampleData), (std::vector{general, all}));
  EXPECT_EQ(FindKeyedConference(drives, kSampleData, '@'), general);
  EXPECT_EQ(FindKeyedConference(drives, kSampleData, 'A'), all);
  EXPECT_EQ(FindKeyedConference(drives, kSampleData, 'B'), std::nullopt);
  // The lower-case key finds nothing although 'A' exists, since keys are compared exactly.
  EXPECT_EQ(FindKeyedConference(drives, kSampleData, 'a'), std::nullopt);
}

// Returns the bytes of one whole record, so that joining results gives a file with records at
// multiples of 53.
std::string Conference(char key, const std::string& name, const std::string& condition) {
  KeyedConferenceRec record;
  record.Set(KeyedConferenceRec::Key, static_cast<uint8_t>(key));
  record.Set(KeyedConferenceRec::Name, name);
  record.Set(KeyedConferenceRec::AccessCondition, condition);
  return std::string(record.view());
}

TEST(KeyedConferences, CraftedFiles) {
  fixture::TempDir dir;
  const platform::DriveMap drives;
  std::string many;  // the most records read, none keyed "Z"
  for (size_t i = 0; i < kMaxKeyedConferences; ++i) many += Conference('B', "Filler", "");
  std::string overlong = Conference('C', "Long", "");
  // Byte 32 is the length byte of the access condition. Its field holds 20 characters, so 255 is
  // cut to 20 and the expected condition is 20 zero bytes, not an empty string.
  overlong[32] = static_cast<char>(255);  // a length byte past the field
  struct Case {
    const char* what;
    std::string file;
    char key;
    std::optional<KeyedConference> expected;
  };
  const Case cases[] = {
      {"any order", Conference('B', "Bee", "s30") + Conference('@', "General", ""), 'B',
       KeyedConference{'B', "Bee", "s30"}},
      {"the first of two", Conference('A', "One", "") + Conference('A', "Two", ""), 'A',
       KeyedConference{'A', "One", ""}},
      {"only in a partial record",
       Conference('@', "General", "") + Conference('A', "x", "").substr(0, 52), 'A', std::nullopt},
      {"length byte clamped to the field", overlong, 'C',
       KeyedConference{'C', "Long", std::string(20, '\0')}},
      {"empty file", "", '@', std::nullopt},
      {"past the records read", many + Conference('Z', "Zed", ""), 'Z', std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case replaces the previous file, so the last case's file is still there after the loop.
    ASSERT_EQ(platform::WriteWholeFile(drives, dir.path() + "CONFRENC.DAT", c.file), 0);
    EXPECT_EQ(FindKeyedConference(drives, dir.path(), c.key), c.expected) << c.what;
  }
  // Relies on the last case's file: 256 fillers and the 'Z' record make 257, of which 256 are
  // read.
  EXPECT_EQ(ReadKeyedConferences(drives, dir.path()).size(), kMaxKeyedConferences);
  std::filesystem::remove(dir.path() + "CONFRENC.DAT");
  EXPECT_TRUE(ReadKeyedConferences(drives, dir.path()).empty());
  EXPECT_EQ(FindKeyedConference(drives, dir.path(), '@'), std::nullopt);
}

}  // namespace
}  // namespace ks
