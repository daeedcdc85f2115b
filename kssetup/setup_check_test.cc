#include "kssetup/setup_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/doorfiles/setup_file.h"
#include "common/platform/file.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

struct Checked {
  int code;
  std::string text;
};

Checked RunCheck(const BbsFixture& bbs) {
  std::ostringstream out;
  const int code = CheckSetup(bbs.Drives(), SetupFileName(bbs.SetupDirSetting()), out);
  return {code, out.str()};
}

class SetupCheck : public ::testing::TestWithParam<HostGeneration> {
 protected:
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos, GetParam()};
};

TEST_P(SetupCheck, NamesTheGenerationFound) {
  bbs_.WriteAll();
  const Checked checked = RunCheck(bbs_);
  std::string expected = "Host generation " + std::string(bbs_.profile().name);
  if (GetParam() == HostGeneration::kC2) expected += " (version 1.25/DOS)";
  if (GetParam() == HostGeneration::kC3) expected += " (version 1.40/DOS)";
  EXPECT_EQ(checked.text, expected + "\n");
  EXPECT_EQ(checked.code, kCheckPassed);
}

TEST_P(SetupCheck, TellsAFileThatDoesNotFit) {
  bbs_.WriteAll();
  ASSERT_EQ(platform::WriteWholeFile(platform::DriveMap(), bbs_.NativeDir("data") + "NODE7.DAT",
                                     std::string(bbs_.profile().node.size + 3, '\0')),
            0);
  const Checked checked = RunCheck(bbs_);
  EXPECT_EQ(checked.code, kCheckFoundProblems);
  EXPECT_NE(checked.text.find("DataPath: NODE7.DAT is "), std::string::npos) << checked.text;
}

INSTANTIATE_TEST_SUITE_P(Generations, SetupCheck, fixture::EveryGeneration(),
                         fixture::GenerationName());

TEST(SetupCheckRefusals, UnknownRenegadeDatAndUnreadableSetup) {
  fixture::TempDir dir;
  BbsFixture bbs(dir.path(), fixture::PathStyle::kDos);
  bbs.WriteAll();
  std::filesystem::resize_file(bbs.NativeDir("bbs") + "RENEGADE.DAT", 10000);
  const Checked checked = RunCheck(bbs);
  EXPECT_EQ(checked.code, kCheckFoundProblems);
  EXPECT_EQ(checked.text,
            "RenegadePath: RENEGADE.DAT is 10000 bytes, a size of no BBS release this door "
            "knows\n");
  std::filesystem::remove(bbs.NativeDir("door") + "SETUP.KS");
  EXPECT_EQ(RunCheck(bbs).code, kCheckUnreadableSetup);
}

}  // namespace
}  // namespace ks
