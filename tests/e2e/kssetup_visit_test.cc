// From nothing to a working door: kssetup init on a BBS made by the
// fixture, kssetup check, then a first local visit that shows the door's
// own new-user help, menu and help, and a second one that takes a QWK
// packet with the default archiver into the local download directory; once with the programs of the
// build tree, once with those cmake --install put into a fresh prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/doorfiles/door_users.h"
#include "common/doorfiles/setup_file.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr char kPause[] = "[Pause]";
constexpr char kPrompt[] = "Choose, John Q: ";  // the MainPrompt set below

class KssetupVisit : public ::testing::TestWithParam<bool> {
 protected:
  KssetupVisit() {
    bbs_.SetLocal();
    bbs_.WriteAll();
    fixture::FixtureMessage mail;
    mail.from = "Sysop";
    mail.to = "John Q Public";
    mail.subject = "Welcome";
    mail.to_user = BbsFixture::kCaller;
    mail.from_user = BbsFixture::kSysop;
    mail.lines = {"Welcome to the BBS."};
    fixture::WriteEmail(bbs_.NativeDir("msgs"), mail);
  }

  // The programs: the build tree's, or those installed into a new prefix.
  std::string Program(const std::string& name) {
    if (!GetParam()) return fixture::BuiltProgram(name);
    if (prefix_.empty()) {
      prefix_ = dir_.path() + "prefix";
      fixture::RunOptions install;
      install.args = {"--install", KOVASEND_BUILD_DIR, "--prefix", prefix_};
      const fixture::RunResult installed = fixture::RunProgram("cmake", install);
      EXPECT_EQ(installed.exit_code, 0) << installed.output << installed.errors;
      EXPECT_TRUE(std::filesystem::exists(prefix_ + "/share/kovasend/KS_MAIN.ANS"));
    }
    return prefix_ + "/bin/" + name;
  }

  fixture::RunResult Kssetup(std::vector<std::string> args) {
    fixture::RunOptions options;
    options.args = std::move(args);
    return fixture::RunProgram(Program("kssetup"), options);
  }

  void Expect(const std::string& text) {
    ASSERT_TRUE(session_.WaitForLocal(text)) << text << "\n" << session_.local_output();
  }

  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  std::string door_ = dir_.path() + "ks/";
  std::string prefix_;
  fixture::SessionHarness session_;
};

TEST_P(KssetupVisit, InitCheckAndAFirstVisitWithAQwkDownload) {
  const fixture::RunResult init = Kssetup({"init", door_, "--bbs", bbs_.NativeDir("bbs")});
  ASSERT_EQ(init.exit_code, 0) << init.output << init.errors;
  const fixture::RunResult check = Kssetup({"check", SetupFileName(door_)});
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_EQ(check.output, "Host generation A\n");
  const fixture::RunResult shown = Kssetup({"show", SetupFileName(door_)});
  ASSERT_EQ(shown.exit_code, 0);
  EXPECT_NE(shown.output.find("Archiver.1.Pack = \"zip -j -q %F %I\"\n"), std::string::npos);

  // The prompt the door shows is the one set; a value that does not fit
  // changes nothing.
  const fixture::RunResult set =
      Kssetup({"set", SetupFileName(door_), "MainPrompt=\"|07Choose, %FN: |15\""});
  ASSERT_EQ(set.exit_code, 0) << set.errors;
  const std::string before = ReadFile(SetupFileName(door_));
  const fixture::RunResult refused = Kssetup({"set", SetupFileName(door_), "MaxDupes=40000"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.errors, "MaxDupes: 40000 does not fit: a number from -32768 to 32767\n" +
                                SetupFileName(door_) + " is unchanged.\n");
  EXPECT_EQ(ReadFile(SetupFileName(door_)), before);

  fixture::SessionOptions options;
  options.program = Program("kovasend");
  options.args = bbs_.DoorArguments();
  options.env["KOVASEND"] = door_;
  options.line = fixture::LineKind::kLocal;
  session_.Start(options);

  Expect("Welcome to Kovasend");  // KS_NUSER.HLP, which pauses itself
  Expect(kPause);
  session_.SendLocal("\r");
  Expect(kPause);  // after the banner
  session_.SendLocal("\r");
  Expect("Download a mail packet of your new messages");  // KS_MAIN
  Expect(kPrompt);
  session_.SendLocal("?");
  Expect("Kovasend main menu");  // KS_MAIN.HLP
  Expect(kPause);
  session_.SendLocal("\r");
  Expect(kPrompt);
  // The configuration menu (KS_CFG) switches the caller to QWK packets.
  session_.SendLocal("C");
  Expect("Packet format: QWK or Blue Wave");
  session_.SendLocal("T");
  Expect("Kovasend will now create QWK format mail packets for you.");
  Expect(kPause);
  session_.SendLocal("\r");
  session_.SendLocal("Q");
  Expect(kPrompt);
  session_.SendLocal("Q");
  EXPECT_EQ(session_.Wait(), 0) << session_.local_output();

  fixture::SessionHarness second;
  second.Start(options);
  auto expect = [&second](const std::string& text) {
    ASSERT_TRUE(second.WaitForLocal(text)) << text << "\n" << second.local_output();
  };
  expect(kPause);
  second.SendLocal("\r");
  expect(kPrompt);
  second.SendLocal("D");
  expect("bundling command(s)");
  second.SendLocal("\r");
  expect("Your mail packet is ready for download:");
  expect("Choice");
  second.SendLocal("\r");
  expect(kPrompt);
  second.SendLocal("Q");
  EXPECT_EQ(second.Wait(), 0) << second.local_output();

  // A QWK packet is named by the BBS's own packet name.
  const std::string packet = door_ + "local/KOVABBS.QWK";
  ASSERT_TRUE(std::filesystem::exists(packet)) << second.local_output();
  fixture::RunOptions list;
  list.args = {"-l", packet};
  const fixture::RunResult listed = fixture::RunProgram("unzip", list);
  EXPECT_NE(listed.output.find("MESSAGES.DAT"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("CONTROL.DAT"), std::string::npos) << listed.output;
}

INSTANTIATE_TEST_SUITE_P(Programs, KssetupVisit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Installed" : "BuildTree");
                         });

}  // namespace
}  // namespace ks
