// The real door on a real BBS data tree: the sample data set of the host's
// release 1.25 (generation C2), copied at test time. Its records hold the
// DOS paths C:\RENEGADE\DATA\ and C:\RENEGADE\MSGS\, so drive C is the copy's
// root; the door's own directories lie beside RENEGADE\ there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/doorfiles/setup_rec.h"
#include "common/host/msg_header_rec.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/door_caller.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/run_program.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using fixture::BbsFixture;

constexpr char kClock[] = "@2021-10-25 12:00:00";  // the day of the tree's last HISTORY.DAT record
constexpr uint16_t kSysop = 1;                     // "RENEGADE SYSOP"
constexpr int kPostCredit = 5;

std::string SampleTree() { return std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125"; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under `dir`, by its path relative to `dir`.
std::map<std::string, std::string> TreeFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path().string());
  }
  return files;
}

int64_t Int32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)));
  return static_cast<int32_t>(value);
}

void AddInt32At(std::string* bytes, size_t offset, int64_t count) {
  const auto value = static_cast<uint32_t>(Int32At(*bytes, offset) + count);
  for (int i = 0; i < 4; ++i)
    bytes->at(offset + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The full name of a program found on PATH.
std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (!dirs.substr(at, end - at).empty() && fs::exists(candidate)) return candidate;
    at = end + 1;
  }
  return name;
}

class RealHostTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SampleTree())) GTEST_SKIP() << "no sample data set: " << SampleTree();
    fs::copy(SampleTree(), dir_.path(), fs::copy_options::recursive);
    // The shared copy is read-only; the BBS's own files are not.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
    for (const char* dir : {"door", "temp", "menus", "up", "down", "scan", "node1"})
      fs::create_directories(bbs_.NativeDir(dir));
    // The host's archiver directory, where the door's zip and unzip are
    // started from.
    fs::create_directories(Host() + "ARCH");
    for (const char* program : {"zip", "unzip"})
      fs::create_symlink(ProgramOnPath(program), Host() + "ARCH/" + program);

    bbs_.setup().Set(SetupRec::RenegadePath, "C:\\RENEGADE\\");
    bbs_.setup().Set(SetupRec::PublicPostCredit, kPostCredit);
    std::ofstream(bbs_.NativeDir("door") + "SETUP.KS", std::ios::binary) << bbs_.setup().view();
    bbs_.door_sys_line(10) = "RENEGADE SYSOP";
    bbs_.door_sys_line(26) = std::to_string(kSysop);
    bbs_.door_sys_line(36) = "RENEGADE SYSOP";
    std::string door_sys;
    for (int line = 1; line <= BbsFixture::kDoorSysLines; ++line)
      door_sys += bbs_.door_sys_line(line) + "\r\n";
    std::ofstream(bbs_.NativeDir("node1") + "DOOR.SYS", std::ios::binary) << door_sys;

    // The sysop has used the door before and takes QWK packets.
    bbs_.user(kSysop) =
        HostUserRec(bbs_.profile(), ReadFile(Host() + "DATA/USERS.DAT").substr(562 * kSysop, 562));
    fixture::WriteReturningQwkCaller(bbs_, 1, kSysop);
  }

  std::string Host() { return dir_.path() + "RENEGADE/"; }
  std::string Log() { return ReadFile(bbs_.NativeDir("door") + "KOVASEND.LOG"); }

  // A local visit of the sysop with the option /D or /U: it runs by itself.
  fixture::RunResult RunDoor(const std::string& option) {
    fixture::RunOptions options;
    options.args = {std::to_string(kSysop), bbs_.DoorSysArg(), option};
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.env["KOVASEND_CONSOLE"] = dir_.path() + "console.txt";
    options.unset_env = {"KOVASEND_LINE"};
    options.faketime = kClock;
    options.timeout_seconds = 30;
    return fixture::RunProgram(fixture::BuiltProgram("kovasend"), options);
  }

  fixture::TempDir dir_;
  // For its setup and DOOR.SYS filling only; its own tree is not written.
  BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos, HostGeneration::kC2};
};

TEST_F(RealHostTreeTest, DownloadOffersBothBasesAndMovesTheRealScanPointer) {
  // One new message in TESTM1, the base the sysop has selected; his
  // pointer in the sample's TESTM1.SCN (record 0) is 0.
  fixture::FixtureMessage news;
  news.from = "First Last";
  news.subject = "Sample news";
  news.posted_at = 1635076800;  // 2021-10-24 12:00
  news.lines = {"Something to download."};
  fixture::WriteMessage(Host() + "MSGS/", "TESTM1", news);
  const std::map<std::string, std::string> before = TreeFiles(Host());

  const fixture::RunResult result = RunDoor("/D");
  ASSERT_EQ(result.exit_code, 0) << ReadFile(dir_.path() + "console.txt") << Log();
  EXPECT_NE(Log().find(" BBS files of generation C2, version 1.25/DOS"), std::string::npos)
      << Log();

  const std::string packet = bbs_.NativeDir("down") + "RENEGADE.QWK";
  ASSERT_TRUE(fs::exists(packet)) << Log();
  fixture::TempDir unpacked;
  fixture::UnzipInto(packet, unpacked.path());
  const std::string control = ReadFile(unpacked.path() + "CONTROL.DAT");
  EXPECT_NE(control.find("A Renegade BBS\r\n"), std::string::npos) << control;
  // The conference list: the e-mail base of MEMAIL.DAT and both bases by
  // their QWK numbers.
  EXPECT_NE(control.find("\r\n2\r\n0\r\nPrivate Mail\r\n1\r\nTest Message Area #1\r\n"
                         "2\r\nTest Message Area #2\r\n"),
            std::string::npos)
      << control;
  EXPECT_NE(ReadFile(unpacked.path() + "MESSAGES.DAT").find("Something to download."),
            std::string::npos);
  const std::string scan = ReadFile(Host() + "MSGS/TESTM1.SCN");
  ASSERT_EQ(scan.size(), 15u);
  EXPECT_EQ(Int32At(scan, 1), news.posted_at);
  // Nothing else of the tree changed but the sysop's time left today (int16
  // at 452), which the door writes back with the caller's record after the
  // e-mail step: the 60 minutes of DOOR.SYS for the sample's 32767.
  std::map<std::string, std::string> expected = before;
  AddInt32At(&expected.at("MSGS/TESTM1.SCN"), 1, news.posted_at);
  std::string& users = expected.at("DATA/USERS.DAT");
  ASSERT_EQ(users.substr(562 * kSysop + 452, 2), std::string("\xFF\x7F", 2));
  users.replace(562 * kSysop + 452, 2, std::string("\x3C\x00", 2));
  const std::map<std::string, std::string> after = TreeFiles(Host());
  for (const auto& [name, bytes] : after) {
    ASSERT_EQ(expected.count(name), 1u) << name << " is new";
    EXPECT_TRUE(bytes == expected.at(name)) << name << " changed";
  }
  EXPECT_EQ(after.size(), expected.size());
}

TEST_F(RealHostTreeTest, TossPostsIntoTestm1AndTouchesOnlyTheFieldsItOwns) {
  fixture::TestReply reply;
  reply.conference = 1;  // TESTM1's BaseNumber
  reply.from = "RENEGADE SYSOP";
  reply.subject = "FIRST POST";
  reply.lines = {"Into the sample's echo area."};
  std::ofstream(bbs_.NativeDir("up") + "RENEGADE.MSG", std::ios::binary)
      << fixture::ReplyFile({reply});
  fixture::ZipFiles(bbs_.NativeDir("up"), "RENEGADE.REP", {"RENEGADE.MSG"});
  fs::remove(bbs_.NativeDir("up") + "RENEGADE.MSG");
  const std::map<std::string, std::string> before = TreeFiles(Host());

  const fixture::RunResult result = RunDoor("/U");
  ASSERT_EQ(result.exit_code, 0) << ReadFile(dir_.path() + "console.txt") << Log();

  std::vector<fixture::StoredMessage> posts = fixture::ReadMessages(Host() + "MSGS/", "TESTM1");
  ASSERT_EQ(posts.size(), 1u) << Log();
  EXPECT_EQ(posts[0].header.Get(MsgHeaderRec::Subject), "First Post");
  ASSERT_FALSE(posts[0].lines.empty());
  EXPECT_EQ(posts[0].lines.front(), "Into the sample's echo area.");
  // An echo area: the origin of TESTM1 and the address of entry 0 of the
  // table at 3024.
  EXPECT_EQ(posts[0].lines.back(), " * Origin: A New Renegade BBS - xxx.xxx.xxxx (1:2/3.4)");

  // Every file as it was, with the toss's own fields moved: the sysop's
  // PostCount (int32 at 502) and credit (470), the last day's posts of
  // HISTORY.DAT (int32 at 16) and PostCounter (1720). TESTM1's flags are
  // 0x0AC0, its has-new-posts bit 0x0800 already set, so MBASES.DAT stays.
  std::map<std::string, std::string> expected = before;
  std::string& users = expected.at("DATA/USERS.DAT");
  AddInt32At(&users, 562 * kSysop + 502, 1);
  AddInt32At(&users, 562 * kSysop + 470, kPostCredit);
  std::string& history = expected.at("DATA/HISTORY.DAT");
  AddInt32At(&history, history.size() - 132 + 16, 1);
  AddInt32At(&expected.at("RENEGADE.DAT"), 1720, 1);
  std::map<std::string, std::string> after = TreeFiles(Host());
  EXPECT_EQ(after.at("DATA/MBASES.DAT").substr(199, 2), std::string("\xC0\x0A", 2));
  EXPECT_EQ(after.at("RENEGADE.DAT").size(), 11392u);
  for (const char* added : {"MSGS/TESTM1.HDR", "MSGS/TESTM1.DAT"}) {
    ASSERT_EQ(after.count(added), 1u) << added;
    expected[added] = after[added];
  }
  for (const auto& [name, bytes] : expected) {
    ASSERT_EQ(after.count(name), 1u) << name << " is gone";
    EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
  }
  for (const auto& [name, bytes] : after) EXPECT_EQ(expected.count(name), 1u) << name << " is new";
}

}  // namespace
}  // namespace ks
