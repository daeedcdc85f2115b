/*
 * Builds VALIDATE.DAT files and configuration records in code, with known levels in known places,
 * and checks what both lookups return. One more test reads sample host data and is skipped where
 * that is absent. The file cases share one temporary directory and overwrite the same file in
 * turn, until the missing-file check removes it.
 */
#include "common/host/validation_levels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// Ends in a slash because the file name is appended directly to it.
const std::string kSampleData =
    std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125/RENEGADE/DATA/";

TEST(ValidationLevels, NewUserLevelOfARealHost) {
  if (!std::filesystem::exists(kSampleData + "VALIDATE.DAT")) {
    GTEST_SKIP() << "no sample host data in " << kSampleData;
  }
  EXPECT_EQ(NewUserLevelOfValidateFile(platform::DriveMap(), kSampleData), 25);
}

// One whole 134-byte record as file bytes; joining several of them gives a file.
std::string Level(char key, uint8_t level) {
  ValidationLevelRec record;
  record.Set(ValidationLevelRec::Key, static_cast<uint8_t>(key));
  record.Set(ValidationLevelRec::Description, std::string("Level ") + key);
  record.Set(ValidationLevelRec::NewSecurityLevel, level);
  // Copied into a string, since the record ends with this function.
  return std::string(record.view());
}

TEST(ValidationLevels, TheRecordKeyedNewUserWherePresent) {
  fixture::TempDir dir;
  const platform::DriveMap drives;
  struct Case {
    const char* what;
    std::string file;
    std::optional<uint8_t> expected;
  };
  std::string many;  // 255 records without the key, then the key
  // With 255 records in front, the key record is number 256, the last one inside
  // kMaxValidationRecords; one more filler puts it outside.
  for (int i = 0; i < 255; ++i) many += Level('B', 1);
  const Case cases[] = {
      {"first record", Level('!', 25) + Level('B', 50), 25},
      {"any order", Level('B', 50) + Level('A', 30) + Level('!', 20), 20},
      {"the first of two", Level('!', 10) + Level('!', 11), 10},
      {"no such key", Level('A', 30) + Level('B', 50), std::nullopt},
      {"key only in a partial record", Level('B', 50) + Level('!', 25).substr(0, 133),
       std::nullopt},
      {"empty file", "", std::nullopt},
      {"the last record read", many + Level('!', 7), 7},
      {"past the records read", many + Level('B', 1) + Level('!', 7), std::nullopt},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(platform::WriteWholeFile(drives, dir.path() + "VALIDATE.DAT", c.file), 0);
    EXPECT_EQ(NewUserLevelOfValidateFile(drives, dir.path()), c.expected) << c.what;
  }
  std::filesystem::remove(dir.path() + "VALIDATE.DAT");
  EXPECT_EQ(NewUserLevelOfValidateFile(drives, dir.path()), std::nullopt) << "no file";
}

TEST(ValidationLevels, EntryAOfTheTableInTheConfiguration) {
  Record config(9473);
  config.Set(ByteField{7031 + 26}, 11);
  config.Set(ByteField{7033 + 26}, 22);
  config.Set(ByteField{7033 + 55 + 26}, 33);  // entry "B"
  EXPECT_EQ(NewUserLevelOfConfigTable(config, ValidationTable::kOffsetA), 11);
  EXPECT_EQ(NewUserLevelOfConfigTable(config, ValidationTable::kOffsetB), 22);
  // The level byte is at 7059: a record of 7059 bytes ends just before it, one of 7060 holds it.
  EXPECT_EQ(NewUserLevelOfConfigTable(Record(7033 + 26), ValidationTable::kOffsetB), std::nullopt);
  EXPECT_EQ(NewUserLevelOfConfigTable(Record(7033 + 27), ValidationTable::kOffsetB), 0);
}

}  // namespace
}  // namespace ks
