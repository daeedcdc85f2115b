/*
 * Checks the stem lookup against sample host data, when it is present, and against MEMAIL.DAT
 * files built in a temporary directory. Base makes a whole record in the layout the lookup reads.
 * The table test writes each case under the same file name, then deletes the file to reach the
 * path where the open fails.
 */
#include "common/host/email_base_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/host/msg_base_rec.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

const std::string kSampleData =
    std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125/RENEGADE/DATA/";

TEST(EmailBaseRecord, StemOfARealHost) {
  if (!std::filesystem::exists(kSampleData + "MEMAIL.DAT")) {
    GTEST_SKIP() << "no sample host data in " << kSampleData;
  }
  EXPECT_EQ(EmailBaseStem(platform::DriveMap(), kSampleData), "EMAIL");
}

std::string Base(const std::string& stem) {
  MsgBaseRec base(ProfileOf(HostGeneration::kC2));
  base.Set(MsgBaseRec::BaseTitle, "Private Mail");
  base.Set(MsgBaseRec::FileStem, stem);
  return std::string(base.view());
}

TEST(EmailBaseRecord, TheRecordsStemOrTheDefault) {
  fixture::TempDir dir;
  const platform::DriveMap drives;
  // PRIVATE1 fills all 8 characters of the stem. Offset 41 is its length byte, after the title's
  // length byte and 40 characters, so a length of 200 must come back as 8 characters and take in
  // nothing that follows the field.
  std::string overlong = Base("PRIVATE1") + "trailing bytes";
  overlong[41] = static_cast<char>(200);  // length byte held to the field
  struct Case {
    const char* what;
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"renamed", Base("PRIVMAIL"), "PRIVMAIL"},
      {"more than one record", Base("FIRST") + Base("SECOND"), "FIRST"},
      {"length byte past the field", overlong, "PRIVATE1"},
      {"one byte short", Base("PRIVMAIL").substr(0, ProfileOf(HostGeneration::kC2).base.size - 1), "EMAIL"},
      {"empty file", "", "EMAIL"},
      {"empty stem", Base(""), "EMAIL"},
      {"parent directory", Base(".."), "EMAIL"},
      {"path", Base("..\\USERS"), "EMAIL"},
      {"absolute path", Base("/etc/pw"), "EMAIL"},
      {"drive", Base("D:MAIL"), "EMAIL"},
      {"extension", Base("MAIL.X"), "EMAIL"},
      {"control byte", Base("MA\rIL"), "EMAIL"},
      {"device", Base("NUL"), "EMAIL"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(platform::WriteWholeFile(drives, dir.path() + "MEMAIL.DAT", c.file), 0);
    EXPECT_EQ(EmailBaseStem(drives, dir.path()), c.expected) << c.what;
  }
  // The last case left its file behind, and with it the lookup would still open one.
  std::filesystem::remove(dir.path() + "MEMAIL.DAT");
  EXPECT_EQ(EmailBaseStem(drives, dir.path()), "EMAIL") << "no file";
}

}  // namespace
}  // namespace ks
