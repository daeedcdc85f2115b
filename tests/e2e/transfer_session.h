// A remote QWK caller's session for the end-to-end transfer tests: a BBS
// with one old and one new message in GENERAL and an e-mail to the caller,
// the real door started on it, and the caller's prompts answered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/host/host_load.h"
#include "common/host/msg_header_rec.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/door_caller.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/qwk_reply_test_packet.h"
#include "tests/fixture/session_harness.h"
#include "tests/fixture/temp_dir.h"
#include "tests/fixture/transfer_fixture.h"

namespace ks::e2e {

using fixture::BbsFixture;
using fixture::CallerProgram;
using fixture::FixtureMessage;
using fixture::SessionHarness;
using fixture::SessionOptions;

constexpr char kPause[] = "[Pause]";
constexpr char kPrompt[] = "Your selection, John Q: ";
constexpr char kBundlingPrompt[] = "to gather ALL NEW mail.";
constexpr char kChoicePrompt[] = "Choice (A,C,I,<CR>=Continue) : ";
// What the door's sz sends first, and the door's rz.
constexpr char kSenderStart[] = "rz\r";
constexpr char kReceiverStart[] =
    "**\x18"
    "B01";
constexpr char kClock[] = "@2001-03-05 12:00:00";

constexpr uint16_t kBaseNumber = 7;
constexpr int32_t kLastRead = 946684800;             // 2000-01-01 00:00, the old message
constexpr int32_t kNewPostedAt = 946771200 + 47100;  // 2000-01-02 13:05

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Field(std::string_view text, size_t width) {
  return fixture::Padded(text, width);
}

// One message of MESSAGES.DAT as a QWK reader expects it.
inline std::string QwkMessage(char status, std::string_view number, std::string_view date,
                              std::string_view time, std::string_view to, std::string_view from,
                              std::string_view subject, uint16_t conference,
                              const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\xE3";
  text.resize((text.size() / 128 + 1) * 128, '\0');
  std::string header = std::string(1, status) + Field(number, 7) + Field(date, 8) + Field(time, 5) +
                       Field(to, 25) + Field(from, 25) + Field(subject, 25) +
                       std::string(12 + 8, ' ') + Field(std::to_string(1 + text.size() / 128), 6) +
                       "\xE1" + static_cast<char>(conference & 0xFF) +
                       static_cast<char>(conference >> 8) + std::string(3, '\0');
  return header + text;
}

// The caller's lastread pointer in msg_dir + stem + ".SCN" (the one user
// before him fresh).
inline void WriteLastRead(const std::string& msg_dir, const std::string& stem, int32_t last_read) {
  std::string bytes(HostScanRec::Fresh().view());
  HostScanRec caller = HostScanRec::Fresh();
  caller.Set(HostScanRec::LastRead, last_read);
  bytes += caller.view();
  std::ofstream(msg_dir + stem + ".SCN", std::ios::binary) << bytes;
}
inline int32_t ReadLastRead(const std::string& msg_dir, const std::string& stem) {
  std::string bytes = ReadFile(msg_dir + stem + ".SCN");
  return HostScanRec(bytes.substr(HostScanRec::kSize, HostScanRec::kSize))
      .Get(HostScanRec::LastRead);
}

// A remote QWK caller from an earlier visit with GENERAL selected: one old
// and one new message there, and one e-mail to him; every host file in the
// layout of `generation`.
struct TransferBench {
  explicit TransferBench(HostGeneration generation = HostGeneration::kA)
      : bbs_(dir_.path(), fixture::PathStyle::kNative, generation) {
    bbs_.SetRemote(1, 38400);
    // Only the caller's own mail is his to download.
    bbs_.setup().Set(SetupRec::ReadAnyPrivateAcs, "s255");
    bbs_.WriteAll();
    fixture::AddMessageBase(bbs_.NativeDir("data"),
                            fixture::LocalBase("GENERAL", kBaseNumber, "General", bbs_.profile()));
    FixtureMessage old_news;
    old_news.posted_at = kLastRead;
    old_news.subject = "Old news";
    fixture::WriteMessage(Msgs(), "GENERAL", old_news);
    FixtureMessage lunch;
    lunch.from = "Mary Smith";
    lunch.subject = "Lunch";
    lunch.posted_at = kNewPostedAt;
    lunch.lines = {"Who is coming?", "Noon, at the diner."};
    fixture::WriteMessage(Msgs(), "GENERAL", lunch);
    FixtureMessage mail;
    mail.from = "Mary Smith";
    mail.to = "Johnny Public";
    mail.to_user = BbsFixture::kCaller;
    mail.subject = "Private";
    mail.posted_at = 946857600;  // 2000-01-03 00:00
    mail.lines = {"Just for you."};
    fixture::WriteEmail(Msgs(), mail);
    SetLastRead(kLastRead);

    // A QWK caller from an earlier visit, with GENERAL selected.
    fixture::WriteReturningQwkCaller(bbs_, kBaseNumber);
  }

  std::string Msgs() { return bbs_.NativeDir("msgs"); }
  std::string WorkDir() { return bbs_.NativeDir("temp") + "1/"; }
  std::string Log() { return ReadFile(bbs_.NativeDir("door") + "KOVASEND.LOG"); }

  // The caller's lastread pointer of GENERAL (every user before him fresh).
  void SetLastRead(int32_t last_read) { WriteLastRead(Msgs(), "GENERAL", last_read); }
  int32_t LastRead() { return ReadLastRead(Msgs(), "GENERAL"); }
  bool MailDeleted() {
    std::vector<fixture::StoredMessage> mail = fixture::ReadMessages(Msgs(), "EMAIL");
    return (mail.at(0).header.Get(MsgHeaderRec::StatusBits) & MsgHeaderRec::kDeleted) != 0;
  }
  int WaitingMail() {
    return LoadHostUser(bbs_.Drives(), bbs_.config(), BbsFixture::kCaller)
        .user.Get(HostUserRec::WaitingMail);
  }
  // Many long new messages: a packet too big to go in one gulp.
  void PostBulk(int count) {
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
      FixtureMessage message;
      message.posted_at = kNewPostedAt + 60 + i;
      message.lines.clear();
      for (int l = 0; l < 40; ++l) {
        std::string line;
        for (int c = 0; c < 70; ++c) {
          seed = seed * 1103515245 + 12345;
          line += static_cast<char>('a' + (seed >> 16) % 26);
        }
        message.lines.push_back(line);
      }
      fixture::WriteMessage(Msgs(), "GENERAL", message);
    }
  }

  void Start(std::vector<std::string> extra_args = {}) {
    SessionOptions options;
    options.args = bbs_.DoorArguments();
    options.args.insert(options.args.end(), extra_args.begin(), extra_args.end());
    for (const auto& [name, value] : bbs_.Environment()) options.env[name] = value;
    options.line = line_kind_;
    if (!line_setting_.empty()) options.env["KOVASEND_LINE"] = line_setting_;
    options.faketime = kClock;
    session_.Start(options);
    if (telnet_) session_.Send(telnet_->Answers());
  }
  // Keys as the caller's terminal program sends them.
  void Key(std::string_view keys) { session_.Send(telnet_ ? telnet_->Encode(keys) : keys); }
  // The door throws away keys typed ahead of a prompt right after writing
  // it: answering before that would lose the answer.
  void AfterInputFlush() { EXPECT_TRUE(session_.WaitUntilWaitingForInput()); }
  void Answer(const char* prompt, const char* keys) {
    ASSERT_TRUE(session_.WaitFor(prompt)) << session_.caller_output();
    AfterInputFlush();
    Key(keys);
  }
  void EnterMenu() { Answer(kPause, "\r"); }
  // Into the download screen, past the scan table.
  void ToDownloadScreen() {
    EnterMenu();
    Answer(kPrompt, "d");
    Answer(kBundlingPrompt, "\r");
    ASSERT_TRUE(session_.WaitFor(kChoicePrompt)) << session_.caller_output();
  }
  void LeaveFromMenu() {
    Answer(kPrompt, "q");
    EXPECT_EQ(session_.Wait(), 0);
  }

  // From the start: into the download screen, the packet sent by the door's
  // sz and received by the caller's rz, and out of the menu.
  void DownloadPacket() {
    Start();
    ToDownloadScreen();
    AfterInputFlush();
    session_.Send("\r");
    ASSERT_TRUE(session_.WaitFor(kSenderStart)) << session_.caller_output();
    CallerProgram rz;
    rz.Start(session_.caller_fd(), caller_dir_.path(), {"rz"});
    ASSERT_EQ(rz.Wait(), 0);
    // The door writes nothing until the line has been quiet after rz's last
    // bytes, so the menu reaches the caller and not rz.
    LeaveFromMenu();
  }
  // Sends `msg_file` (the bytes of KOVABBS.MSG) as KOVABBS.REP from the
  // caller's sz and waits until the door has tossed it.
  void UploadReply(const std::string& msg_file, const char* tossed_text) {
    std::ofstream(caller_dir_.path() + "KOVABBS.MSG", std::ios::binary) << msg_file;
    fixture::ZipFiles(caller_dir_.path(), "KOVABBS.REP", {"KOVABBS.MSG"});
    Start();
    EnterMenu();
    Answer(kPrompt, "u");
    ASSERT_TRUE(session_.WaitFor(kReceiverStart)) << session_.caller_output();
    CallerProgram sz;
    sz.Start(session_.caller_fd(), caller_dir_.path(), {"sz", "KOVABBS.REP"});
    ASSERT_EQ(sz.Wait(), 0);
    ASSERT_TRUE(session_.WaitFor(tossed_text)) << session_.caller_output();
    Answer(kPause, "\r");
    LeaveFromMenu();
  }

  // What rz received, unpacked.
  std::string Received(const std::string& name) { return ReadFile(unpacked_.path() + name); }
  void UnpackReceived() {
    ASSERT_TRUE(std::filesystem::exists(caller_dir_.path() + "KOVABBS.QWK"));
    fixture::UnzipInto(caller_dir_.path() + "KOVABBS.QWK", unpacked_.path());
  }

  fixture::TempDir dir_;
  BbsFixture bbs_;
  // The line: its kind, a KOVASEND_LINE for it (empty: the harness's), and
  // the caller's telnet coding on telnet lines.
  fixture::LineKind line_kind_ = fixture::LineKind::kSocket;
  std::string line_setting_;
  fixture::TelnetCallerCoding* telnet_ = nullptr;
  SessionHarness session_;
  fixture::TempDir caller_dir_;  // where the caller's rz and sz work
  fixture::TempDir unpacked_;
};

}  // namespace ks::e2e
