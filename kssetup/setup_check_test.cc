/*
 * Runs the check on a BBS and door tree written to a temporary directory, then compares the exit
 * code and the printed text. Changes to the setup record must come before WriteTree, which writes
 * the records out, and changes to files must come after it, or they would be overwritten. The
 * parameterised tests run once for each host generation; the others take the fixture's default
 * one.
 */
#include "kssetup/setup_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "common/doorfiles/setup_file.h"
#include "common/platform/file.h"
#include "kssetup/display_files.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

// The fixture's tree with the door's display files in its menu directory,
// as a sysop's installation has them.
void WriteTree(const BbsFixture& bbs) {
  bbs.WriteAll();
  // copy_file makes no directories, so the menu directory must be there by now. overwrite_existing
  // lets a copy replace a file of the same name instead of throwing.
  for (const std::string& name : DisplayFileNames())
    std::filesystem::copy_file(ShippedDisplayDir() + name, bbs.NativeDir("menus") + name,
                               std::filesystem::copy_options::overwrite_existing);
}

struct Checked {
  int code;
  std::string text;
};

// Takes the overload that reads this process's PATH, so bare program names in the fixture's slots
// are looked up in the environment the tests run in.
Checked RunCheck(const BbsFixture& bbs) {
  std::ostringstream out;
  const int code = CheckSetup(bbs.Drives(), SetupFileName(bbs.SetupDirSetting()), out);
  return {code, out.str()};
}

class SetupCheck : public ::testing::TestWithParam<HostGeneration> {
 protected:
  // Must stay ahead of bbs_: members are built in the order they are declared, and bbs_ needs the
  // path of this one.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos, GetParam()};
};

TEST_P(SetupCheck, NamesTheGenerationFound) {
  WriteTree(bbs_);
  const Checked checked = RunCheck(bbs_);
  std::string expected = "Host generation " + std::string(bbs_.profile().name);
  // For the remaining generations no version text is expected, so their line ends after the name.
  if (GetParam() == HostGeneration::kC2) expected += " (version 1.25/DOS)";
  if (GetParam() == HostGeneration::kC3) expected += " (version 1.40/DOS)";
  // Comparing the whole text means that a single problem line from any of the checks fails the
  // test.
  EXPECT_EQ(checked.text, expected + "\n");
  EXPECT_EQ(checked.code, kCheckPassed);
}

TEST_P(SetupCheck, TellsAFileThatDoesNotFit) {
  WriteTree(bbs_);
  // One node record and three bytes over, so the size is not that of whole records.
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
  WriteTree(bbs);
  // The whole text is compared below, so this also holds the later checks to adding no line when
  // they run without a host configuration.
  std::filesystem::resize_file(bbs.NativeDir("bbs") + "RENEGADE.DAT", 10000);
  const Checked checked = RunCheck(bbs);
  EXPECT_EQ(checked.code, kCheckFoundProblems);
  EXPECT_EQ(checked.text,
            "RenegadePath: RENEGADE.DAT is 10000 bytes, a size of no BBS release this door "
            "knows\n");
  // RENEGADE.DAT is still spoilt here. The setup is read before the host is looked at, so the code
  // is 2 and not 1.
  std::filesystem::remove(bbs.NativeDir("door") + "SETUP.KS");
  EXPECT_EQ(RunCheck(bbs).code, kCheckUnreadableSetup);
}

// Each fault alone is found, named by its field, and is the only line after
// the generation's.
TEST(SetupCheckProblems, FindsEachFaultAlone) {
  // A null function stands for no change at that stage, and the loop tests for it before calling.
  struct Case {
    const char* what;
    std::function<void(BbsFixture&)> before;  // changes the records before they are written
    std::function<void(BbsFixture&)> after;   // changes the tree after
    const char* line;
  };
  const Case cases[] = {
      {"missing RENEGADE.DAT", nullptr,
       [](BbsFixture& b) { std::filesystem::remove(b.NativeDir("bbs") + "RENEGADE.DAT"); },
       "RenegadePath: RENEGADE.DAT cannot be read in \"C:\\BBS\\\" (DOS error 2)"},
      {"unmapped drive", [](BbsFixture& b) { b.setup().Set(SetupRec::TempPath, "D:\\TEMP\\"); },
       nullptr,
       "TempPath: \"D:\\TEMP\\\" is on drive D:, which KOVASEND_DRIVES does not map to a "
       "directory"},
      {"missing directory", nullptr,
       [](BbsFixture& b) { std::filesystem::remove_all(b.NativeDir("scan")); },
       "ScanPath: the directory \"C:\\SCAN\\\" does not exist"},
      {"no separator", [](BbsFixture& b) { b.setup().Set(SetupRec::DoorPath, "C:\\DOOR"); },
       nullptr, "DoorPath: \"C:\\DOOR\" does not end in"},
      {"missing MBASES.DAT", nullptr,
       [](BbsFixture& b) { std::filesystem::remove(b.NativeDir("data") + "MBASES.DAT"); },
       "DataPath: MBASES.DAT is missing from \"C:\\DATA\\\""},
      {"missing display file", nullptr,
       [](BbsFixture& b) { std::filesystem::remove(b.NativeDir("menus") + "KS_CFG.HLP"); },
       "MenuPath: the door's display files are missing: KS_CFG.HLP"},
      {"missing archiver program",
       [](BbsFixture& b) {
         // The slot is a copy, so it has to be put back with SetArchiver. Only the pack command
         // changes; the unpack command must still be found, or a second line would appear.
         ArchiverRec zip = b.setup().Archiver(1);
         zip.Set(ArchiverRec::PackCommand, "nosuchzipper -j %F %I");
         b.setup().SetArchiver(1, zip);
       },
       nullptr, "Archiver.1.Pack: the program \"nosuchzipper\" is not found on PATH"},
      {"bad access condition",
       [](BbsFixture& b) { b.setup().Set(SetupRec::NetmailAcs(3), "S 255"); }, nullptr,
       "NetmailAcs.3: \"S 255\" holds a blank"},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case keeps one fault from showing up in the next.
    fixture::TempDir dir;
    BbsFixture bbs(dir.path(), fixture::PathStyle::kDos);
    if (c.before) c.before(bbs);
    WriteTree(bbs);
    if (c.after) c.after(bbs);
    const Checked checked = RunCheck(bbs);
    EXPECT_EQ(checked.code, kCheckFoundProblems) << c.what;
    // Searched for and not compared whole, because some cases give only the start of their line.
    const size_t at = checked.text.find(c.line);
    EXPECT_NE(at, std::string::npos) << c.what << ":\n" << checked.text;
    const size_t lines =
        static_cast<size_t>(std::count(checked.text.begin(), checked.text.end(), '\n'));
    // With 0 as its start, rfind can match only at the beginning of the text, which makes this a
    // test for a prefix.
    const bool generation_named = checked.text.rfind("Host generation", 0) == 0;
    // The case without RENEGADE.DAT prints no generation line, so its problem stands alone; the
    // others have two lines.
    EXPECT_EQ(lines, generation_named ? 2u : 1u) << c.what << ":\n" << checked.text;
  }
}

}  // namespace
}  // namespace ks
