// A remote caller's visit to the configuration menu through the real door
// program, for the end-to-end tests of the menu, the area selection and the
// editors: a fixture BBS whose configuration prompt differs from the main
// menu's, the door started on it, and the files read back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/doorfiles/door_users.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"

namespace ks::e2e {

inline constexpr char kPause[] = "[Pause]";
inline constexpr char kMainPrompt[] = "Your selection, John Q: ";
inline constexpr char kConfigPrompt[] = "Config, John Q: ";
inline constexpr char kConfigExpertPrompt[] = "Config (?=Help): ";

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ConfigVisit : public ::testing::Test {
 protected:
  ConfigVisit() {
    bbs_.SetRemote(1, 38400);
    bbs_.setup().Set(SetupRec::ConfigPrompt, "|07Config, %FN: |15");
  }

  // Writes the tree (unless a door record was given) and starts the door.
  void Start() {
    if (!written_) bbs_.WriteAll();
    written_ = true;
    for (const auto& [name, contents] : menu_files_)
      std::ofstream(bbs_.NativeDir("menus") + name, std::ios::binary) << contents;
    fixture::SessionOptions options;
    options.args = bbs_.DoorArguments();
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.faketime = "@2001-03-05 12:00:00";
    session_.Start(options);
  }

  // The caller's door record from an earlier visit, changed by `change`;
  // the tree is written first.
  void GiveDoorRecord(const std::function<void(DoorUserRec&)>& change) {
    if (!written_) bbs_.WriteAll();
    written_ = true;
    DoorUsers users;
    std::string real_name = bbs_.user(fixture::BbsFixture::kCaller).Get(HostUserRec::RealName);
    if (users.OpenAndFindUser(bbs_.Drives(), bbs_.setup().Get(SetupRec::DoorPath), real_name))
      users.CreateUser(bbs_.user(fixture::BbsFixture::kCaller), fixture::BbsFixture::kCaller,
                       bbs_.setup());
    users.user().Set(DoorUserRec::LastVisit, 1000);
    change(users.user());
    users.SaveUser();
    users.CloseUsers();
  }

  // The caller's record as the door left it in USERS.KS.
  DoorUserRec DoorRecord() {
    std::string bytes = ReadWhole(bbs_.NativeDir("door") + "USERS.KS");
    EXPECT_GE(bytes.size(), DoorUserRec::kSize);
    return DoorUserRec(bytes.substr(0, DoorUserRec::kSize));
  }

  // Waits for `text` and for the door to sit waiting for a key; then types
  // `keys`.
  void Answer(const std::string& text, const std::string& keys) {
    ASSERT_TRUE(session_.WaitFor(text)) << fixture::WithoutEscapes(session_.caller_output());
    ASSERT_TRUE(session_.WaitUntilWaitingForInput());
    session_.Send(keys);
  }
  // Past the pause after the banner and into the configuration menu.
  void EnterConfig() {
    Answer(kPause, "\r");
    Answer(kMainPrompt, "c");
  }
  // Back from the configuration menu and out of the door.
  void LeaveDoor() {
    Answer(kConfigPrompt, "q");
    Answer(kMainPrompt, "q");
    EXPECT_EQ(session_.Wait(), 0);
  }
  // What the caller saw, without colour codes.
  std::string Shown() { return fixture::WithoutEscapes(session_.caller_output()); }

  fixture::TempDir dir_;
  fixture::BbsFixture bbs_{dir_.path()};
  std::map<std::string, std::string> menu_files_;
  bool written_ = false;
  fixture::SessionHarness session_;
};

}  // namespace ks::e2e
