// The real door refuses to start on BBS files of no generation it knows, or
// whose files disagree with the generation chosen: its own exit code, the
// problem on the local screen and in the sysop's log, and not one byte of
// the BBS's files changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/host/host_config_rec.h"
#include "door/session/startup.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using fixture::BbsFixture;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the tree but the sysop's log, by its path.
std::map<std::string, std::string> TreeFiles(const std::string& root, const std::string& log) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path() != fs::path(log))
      files[entry.path().string()] = ReadFile(entry.path().string());
  }
  return files;
}

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST(HostRefusalTest, DoorRefusesToStartAndWritesNothingOfTheBbs) {
  struct Case {
    const char* what;
    HostGeneration generation;
    std::function<void(BbsFixture&)> before_writing;  // changes to the records
    std::function<void(BbsFixture&)> after_writing;   // changes to the files
    std::string problem;
  } cases[] = {
      {"unknown RENEGADE.DAT size", HostGeneration::kA, nullptr,
       [](BbsFixture& bbs) { Append(bbs.NativeDir("bbs") + "RENEGADE.DAT", "x"); },
       "RENEGADE.DAT is 9472 bytes, a size of no BBS release this door knows"},
      {"alpha build's version text", HostGeneration::kC2,
       [](BbsFixture& bbs) { bbs.config().Set(HostConfigRec::VersionText, "07-12.8/Alpha"); },
       nullptr,
       "RENEGADE.DAT names the BBS version \"07-12.8/Alpha\", not a release this door knows"},
      {"USERS.DAT of part records", HostGeneration::kB, nullptr,
       [](BbsFixture& bbs) { Append(bbs.NativeDir("data") + "USERS.DAT", std::string(100, '\0')); },
       "USERS.DAT is 2148 bytes, not a whole number of records of 512 bytes as generation B "
       "keeps it"},
      // A/B RENEGADE.DAT with C2 user records: the caller's record lies
      // past the end in A's size. The file, not the user number, is wrong.
      {"USERS.DAT of another generation's records", HostGeneration::kA, nullptr,
       [](BbsFixture& bbs) {
         std::string users;
         for (int n = 0; n < 4; ++n) users += std::string(562, '\0');
         std::ofstream(bbs.NativeDir("data") + "USERS.DAT", std::ios::binary) << users;
       },
       "USERS.DAT is 2248 bytes, not a whole number of records of 1567 bytes as generation A "
       "keeps it"},
      {"MBASES.DAT of the other record size", HostGeneration::kA, nullptr,
       [](BbsFixture& bbs) {
         fixture::AddMessageBase(
             bbs.NativeDir("data"),
             fixture::LocalBase("GENERAL", 1, "General", ProfileOf(HostGeneration::kC2)));
       },
       "MBASES.DAT is 413 bytes, not a whole number of records of 272 bytes as generation A "
       "keeps it"},
      {"DOOR.SYS of another caller", HostGeneration::kC3,
       [](BbsFixture& bbs) { bbs.door_sys_line(10) = "MARY SMITH"; }, nullptr,
       "USERS.DAT record 2 names \"JOHNNY PUBLIC\", not the caller \"MARY SMITH\" of DOOR.SYS "
       "(read as generation C3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::TempDir dir;
    fixture::TempDir screen;
    BbsFixture bbs(dir.path(), fixture::PathStyle::kNative, c.generation);
    if (c.before_writing) c.before_writing(bbs);
    bbs.WriteAll();
    if (c.after_writing) c.after_writing(bbs);
    const std::string log = bbs.NativeDir("door") + "KOVASEND.LOG";
    const std::map<std::string, std::string> before = TreeFiles(dir.path(), log);

    fixture::RunOptions options;
    options.args = bbs.DoorArguments();
    for (const auto& [name, value] : bbs.Environment()) options.env[name] = value;
    options.env["KOVASEND_CONSOLE"] = screen.path() + "console.txt";
    options.unset_env = {"KOVASEND_LINE"};
    options.timeout_seconds = 20;
    const fixture::RunResult result =
        fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);

    EXPECT_EQ(result.exit_code, kHostRefusedExitCode);
    const std::string shown = ReadFile(screen.path() + "console.txt");
    EXPECT_NE(shown.find("Error (#252): " + c.problem), std::string::npos) << shown;
    const std::string logged = ReadFile(log);
    const size_t at =
        logged.find(" The BBS's files do not fit a release this door knows: " + c.problem + "\r\n");
    ASSERT_NE(at, std::string::npos) << logged;
    const size_t line_start = logged.rfind('\n', at) + 1;  // npos + 1 is the first line
    EXPECT_EQ(logged[line_start], '!') << logged;
    EXPECT_TRUE(TreeFiles(dir.path(), log) == before) << "a file of the BBS changed";
  }
}

}  // namespace
}  // namespace ks
