// Start-up of the real door program on a generated BBS tree: every start-up
// failure with its own message and exit code, and the normal end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;
using fixture::PathStyle;
using fixture::RunOptions;
using fixture::RunResult;

// The local sysop's keys that take a session that got through start-up past
// the pause and out of the menu.
constexpr char kLeaveAtOnce[] = "\rq";

// Each run is a complete visit: the door starts, gets its keys from standard input and ends before
// the checks are made. The caller is local unless a test calls SetRemote.
class StartupTest : public ::testing::Test {
 protected:
  // The console and line settings are removed so that none from the tester's own environment gets
  // in. env_ is applied last and replaces the fixture's values; a test that puts KOVASEND_LINE
  // there relies on it winning over unset_env.
  RunResult RunDoor(const std::vector<std::string>& args) {
    RunOptions options;
    options.args = args;
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.unset_env = {"KOVASEND_CONSOLE", "KOVASEND_LINE"};
    for (const auto& [name, value] : env_) options.env[name] = value;
    // The door also looks for SETUP.KS in the current directory, so the run has to start in a
    // place whose contents the test controls.
    options.cwd = dir_.path();
    options.input = kLeaveAtOnce;
    return fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
  }
  RunResult RunCaller() { return RunDoor(bbs_.DoorArguments()); }

  // The file must exist: resize_file throws otherwise.
  void Truncate(const std::string& native, size_t size) {
    std::filesystem::resize_file(native, size);
  }

  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  std::map<std::string, std::string> env_;
};

TEST_F(StartupTest, CommandLineErrorsHaveTheirOwnMessageAndExitCode) {
  bbs_.WriteAll();
  std::string door_sys = bbs_.DoorSysArg();
  // The user number is checked before the number of parameters: no arguments at all gives the
  // complaint about parameter 1, and a good number alone gives error 251. User 99 is a valid
  // number, but the file has no such record.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    int exit_code;
  } cases[] = {
      {{}, "Error (#0): Error in parameter #1 (user number)", 0},
      {{"2"}, "Error (#251): Invalid number of parameters", 251},
      {{"12x", door_sys}, "Error (#0): Error in parameter #1 (user number)", 0},
      {{"0", door_sys}, "Error (#0): Error in parameter #1 (user number)", 0},
      {{"-3", door_sys}, "Error (#0): Error in parameter #1 (user number)", 0},
      // 65538 would wrap to user 2 in a 16-bit number.
      {{"65538", door_sys}, "Error (#0): Error in parameter #1 (user number)", 0},
      {{"99", door_sys}, "Error (#0): Couldn't read USERS.DAT", 0},
  };
  for (const Case& c : cases) {
    // The run without arguments has no args[0] to show.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    RunResult result = RunDoor(c.args);
    // Most of these failures end with exit code 0, the same as a normal visit, so the message is
    // what tells them apart.
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Syntax - KOVASEND.EXE <user#> <DOOR.SYS path> [option(s)]"),
              std::string::npos);
  }
}

TEST_F(StartupTest, MissingDoorSysQuotesTheArgumentUnchanged) {
  bbs_.WriteAll();
  std::string without_separator = bbs_.DoorSysArg();
  without_separator.pop_back();  // ".../node1" joins as ".../node1DOOR.SYS"
  RunResult result = RunDoor({"2", without_separator});
  EXPECT_EQ(result.exit_code, 250);
  EXPECT_NE(result.output.find("Error (#250): Unable to read DOOR.SYS from \"" + without_separator +
                               "\""),
            std::string::npos)
      << result.output;
}

// A line that cannot be opened ends the visit as a FOSSIL driver that does
// not answer; the sysop finds the reason on standard error.
TEST_F(StartupTest, UnopenableLineTellsWhyOnStandardError) {
  // A remote caller needs a line, so the door has to open the one that KOVASEND_LINE names.
  bbs_.SetRemote(1, 38400);
  bbs_.WriteAll();
  struct Case {
    const char* setting;
    const char* reason;
  } cases[] = {
      {"serial:/nonexistent",
       "KOVASEND_LINE=\"serial:/nonexistent\": line serial:/nonexistent: "
       "No such file or directory"},
      {"fd:99", "KOVASEND_LINE=\"fd:99\": line fd:99: descriptor 99 is not open"},
      {"fd:abc", "KOVASEND_LINE=\"fd:abc\": line fd:abc: not a descriptor number"},
      {"telnet-fd:99",
       "KOVASEND_LINE=\"telnet-fd:99\": line telnet-fd:99: descriptor 99 is not open"},
      {"modem", "KOVASEND_LINE=\"modem\": unknown line setting \"modem\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    env_["KOVASEND_LINE"] = c.setting;
    RunResult result = RunCaller();
    EXPECT_EQ(result.exit_code, 250);
    EXPECT_NE(result.output.find("Error (#250): Unable to initialize FOSSIL driver"),
              std::string::npos)
        << result.output;
    // The whole of standard error is compared, so nothing but the reason may appear there. The
    // general FOSSIL message goes to the other stream.
    EXPECT_EQ(result.errors, std::string(c.reason) + "\n");
  }
}

// A missing setup has its own exit code 1 and a plain message; other essential files that are
// missing end with the DOS number 2.
TEST_F(StartupTest, MissingSetupFile) {
  bbs_.WriteAll();
  std::filesystem::remove(bbs_.NativeDir("door") + "SETUP.KS");
  RunResult result = RunCaller();
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("Error (#1): Couldn't find SETUP.KS"), std::string::npos);
}

TEST_F(StartupTest, SetupFoundInTheCurrentDirectoryWithoutTheSetting) {
  bbs_.WriteAll();
  // The copy goes where RunDoor starts the door. The one in the door directory is then removed, so
  // that a successful visit can only have used the copy.
  std::filesystem::copy_file(bbs_.NativeDir("door") + "SETUP.KS", dir_.path() + "SETUP.KS");
  std::filesystem::remove(bbs_.NativeDir("door") + "SETUP.KS");
  env_["KOVASEND"] = "";
  EXPECT_EQ(RunCaller().exit_code, 0);
}

// A console file has no keys: the local sysop's keys come from standard input,
// so the visit gets past its pause instead of waiting for ever.
TEST_F(StartupTest, LocalSessionOnAConsoleFileTakesKeysFromStandardInput) {
  bbs_.WriteAll();
  std::string transcript = dir_.path() + "console.txt";
  env_["KOVASEND_CONSOLE"] = transcript;
  // The options are built here and not by RunDoor because this run needs a time limit: a door that
  // waited for a key that never comes would otherwise hang the test.
  RunOptions options;
  options.args = bbs_.DoorArguments();
  for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
  options.unset_env = {"KOVASEND_LINE"};
  options.env["KOVASEND_CONSOLE"] = transcript;
  options.cwd = dir_.path();
  options.input = kLeaveAtOnce;
  options.timeout_seconds = 20;
  RunResult result = fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  std::ifstream in(transcript);
  // The extra parentheses keep this from being read as the declaration of a function.
  std::string shown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(shown.find("Your selection"), std::string::npos) << shown;
}

TEST_F(StartupTest, SettingWithOrWithoutTrailingSeparatorFindsTheSameSetup) {
  bbs_.WriteAll();
  std::string setting = bbs_.SetupDirSetting();
  // The second value is the first without its last character. Here the door supplies the separator
  // itself, unlike with the DOOR.SYS argument, which it joins as given.
  for (std::string value : {setting, setting.substr(0, setting.size() - 1)}) {
    SCOPED_TRACE(value);
    env_["KOVASEND"] = value;
    RunResult result = RunCaller();
    EXPECT_EQ(result.exit_code, 0) << result.output;
  }
}

// The exit code does not show this failure, since a normal visit ends with 0 too; only the message
// does.
TEST_F(StartupTest, UsersFileFailuresEndWithExitCodeZero) {
  bbs_.WriteAll();
  std::filesystem::remove(bbs_.NativeDir("data") + "USERS.DAT");
  RunResult result = RunCaller();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.output.find("Error (#0): Couldn't open USERS.DAT"), std::string::npos);
}

TEST_F(StartupTest, EssentialFileFailuresAreUnrecoverableWithTheirDosNumber) {
  // The exit code is the DOS error number: 2 for a file that is not there, 100 for one that opens
  // but ends before the read is complete.
  struct Case {
    const char* what;
    int exit_code;
    const char* text;
  } cases[] = {
      {"short SETUP.KS", 100, "Disk read error."},
      {"missing RENEGADE.DAT", 2, "File not found, verify all data files exist."},
      {"missing MBASES.DAT", 2, "File not found, verify all data files exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own new tree, so the damage of one does not reach the next.
    fixture::TempDir dir;
    BbsFixture bbs(dir.path());
    bbs.WriteAll();
    std::string what = c.what;
    if (what == "short SETUP.KS") Truncate(bbs.NativeDir("door") + "SETUP.KS", 5574);
    if (what == "missing RENEGADE.DAT")
      std::filesystem::remove(bbs.NativeDir("bbs") + "RENEGADE.DAT");
    if (what == "missing MBASES.DAT") std::filesystem::remove(bbs.NativeDir("data") + "MBASES.DAT");
    RunOptions options;
    options.args = bbs.DoorArguments();
    for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
    options.unset_env = {"KOVASEND_CONSOLE", "KOVASEND_LINE"};
    // No keys are supplied, because the door is to end before it asks for one.
    RunResult result = fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
    EXPECT_EQ(result.exit_code, c.exit_code);
    // The message reads like "Error (#2 at XXXX:XXXX): File not found". The address is 4 + 1 + 4 =
    // 9 characters; only its length and its colon are checked, not its digits.
    std::string prefix = "Error (#" + std::to_string(c.exit_code) + " at ";
    size_t at = result.output.find(prefix);
    ASSERT_NE(at, std::string::npos) << result.output;
    // "XXXX:XXXX): " then the text.
    std::string location = result.output.substr(at + prefix.size(), 9);
    EXPECT_EQ(location.size(), 9u);
    EXPECT_EQ(location[4], ':');
    // The 3 is the length of "): ", which stands between the address and the text.
    EXPECT_EQ(result.output.substr(at + prefix.size() + 9, 3 + std::string(c.text).size()),
              std::string("): ") + c.text);
  }
}

TEST_F(StartupTest, DosPathsThroughTheDriveMap) {
  fixture::TempDir dir;
  BbsFixture bbs(dir.path(), PathStyle::kDos);
  bbs.WriteAll();
  RunOptions options;
  options.args = bbs.DoorArguments();
  for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
  options.unset_env = {"KOVASEND_CONSOLE", "KOVASEND_LINE"};
  options.input = kLeaveAtOnce;
  RunResult result = fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(result.output.find("Error"), std::string::npos) << result.output;

  // Without the drive map, drive C does not exist: SETUP.KS is not found.
  options.env.erase("KOVASEND_DRIVES");
  // Erasing the entry alone would let a value from the tester's environment through, so the name
  // is unset as well.
  options.unset_env.push_back("KOVASEND_DRIVES");
  result = fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
  // The same exit code as in MissingSetupFile: a path on an unknown drive counts as a setup that
  // was not found.
  EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
}  // namespace ks
