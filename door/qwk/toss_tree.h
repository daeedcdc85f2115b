// A BBS tree for tests that toss in a child process (killed, or on a full
// disk), and a check of what a toss leaves in a base's files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/msg_base_list.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "door/qwk/distinct_test_replies.h"
#include "door/qwk/qwk_reply_toss.h"
#include "door/terminal/terminal_rig.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks::qwktest {

using fixture::BbsFixture;

// The bases of a mixed reply file, and the base reply i goes to.
inline constexpr const char* kMixedStems[] = {"GENERAL", "FIDO", "EMAIL"};
inline const char* StemOfMixedReply(int i) {
  return i % 10 == 9 ? "EMAIL" : i % 2 == 0 ? "GENERAL" : "FIDO";
}

// `replies` distinct replies tagged `prefix` + number: every tenth an e-mail
// to Mary Smith (at most 2,560 replies), the others to GENERAL and FIDO in
// turn.
inline std::string MixedReplyFile(int replies, std::string_view prefix) {
  std::vector<TestReply> all;
  uint32_t base = 0, mail = 0;
  for (int i = 0; i < replies; ++i) {
    const std::string tag = std::string(prefix) + std::to_string(i);
    all.push_back(i % 10 == 9 ? DistinctEmail(mail++, tag, "MARY SMITH")
                              : DistinctBaseReply(base++, tag, static_cast<uint16_t>(1 + i % 2)));
  }
  return ReplyFile(all);
}

inline std::string Contents(const std::string& path) {
  std::string bytes;
  platform::ReadWholeFile({}, path, &bytes);
  return bytes;
}

// A BBS tree with two bases, GENERAL (1, local) and FIDO (2, networked), and
// the reply file in node 1's work directory.
class TossTree {
 public:
  explicit TossTree(const std::string& reply_file) : bbs_(dir_.path()) {
    bbs_.WriteAll();
    fixture::AddMessageBase(bbs_.NativeDir("data"), fixture::LocalBase("GENERAL", 1, "General"));
    fixture::AddMessageBase(bbs_.NativeDir("data"), fixture::NetworkedBase("FIDO", 2, "Fido"));
    std::filesystem::create_directories(bbs_.NativeDir("temp") + "1");
    CheckDos(platform::WriteWholeFile({}, bbs_.NativeDir("temp") + "1/KOVABBS.MSG", reply_file));
  }

  // A child process that tosses the reply file as a local, automatic upload
  // on a fake terminal; it exits 0 when the toss ends, or with the number
  // of the unrecoverable failure that ended it.
  pid_t StartToss() {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    try {
      fixture::FakeClock clock;
      fixture::FakeKeyboard keyboard(&clock);
      fixture::TranscriptView view;
      Session session(clock);
      session.drives = bbs_.Drives();
      session.setup = bbs_.setup();
      session.host_config = bbs_.config();
      session.host_user = bbs_.user(BbsFixture::kCaller);
      session.state.UserNumber = BbsFixture::kCaller;
      session.state.NodeNumber = 1;
      session.state.NodeWorkDir = bbs_.RecordDir("temp") + "1/";
      session.state.AutoUpload = true;
      CheckDos(OpenMessageBases(session.drives, session.host_config, &session.message_bases));
      session.screen.SetView(&view);
      session.terminal = std::make_unique<Terminal>(session.screen, clock, &keyboard);
      session.terminal->state().SecondsLeft = 3600;
      session.terminal->OpenLine(nullptr, 0);
      TossQwkReplies(session);
    } catch (const DosFailure& failure) {
      _exit(failure.number());
    } catch (...) {
      _exit(200);
    }
    _exit(0);
  }

  std::string Msgs() const { return bbs_.NativeDir("msgs"); }
  std::string Door() const { return bbs_.NativeDir("door"); }
  std::string Temp() const { return bbs_.NativeDir("temp"); }
  std::string Dupes() const { return Door() + "DUPES.KS"; }

 private:
  fixture::TempDir dir_;
  BbsFixture bbs_;
};

inline int WaitFor(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
}

// What a base's files hold.
struct BaseCheck {
  std::vector<std::string> tags;  // the reply of each whole header, in order
  size_t torn_tail = 0;           // bytes of a header torn at the end
  int64_t text_end = 0;           // where the last whole header's text ends
  int64_t text_size = 0;          // the size of the .DAT
};

// Every whole header must point inside the .DAT at stored lines that fill
// its text exactly; a torn last header is counted, not read.
inline BaseCheck CheckBase(const std::string& msgs, const std::string& stem) {
  BaseCheck check;
  const std::string headers = Contents(msgs + stem + ".HDR");
  const std::string text = Contents(msgs + stem + ".DAT");
  check.torn_tail = headers.size() % MsgHeaderRec::kSize;
  check.text_size = static_cast<int64_t>(text.size());
  for (size_t at = 0; at + MsgHeaderRec::kSize <= headers.size(); at += MsgHeaderRec::kSize) {
    const MsgHeaderRec header(headers.substr(at, MsgHeaderRec::kSize));
    const int64_t start = header.Get(MsgHeaderRec::TextStart);
    const int64_t length = header.Get(MsgHeaderRec::TextLength);
    EXPECT_GE(start, 1) << stem << " header " << at / MsgHeaderRec::kSize;
    EXPECT_LE(start - 1 + length, static_cast<int64_t>(text.size()))
        << stem << " header " << at / MsgHeaderRec::kSize << " points past the text";
    if (start < 1 || start - 1 + length > static_cast<int64_t>(text.size())) continue;
    const ParsedText parsed = ParseStoredLines(std::string_view(text).substr(start - 1, length));
    EXPECT_TRUE(parsed.complete) << stem << " header " << at / MsgHeaderRec::kSize;
    const std::vector<std::string>& lines = parsed.lines;
    EXPECT_FALSE(lines.empty());
    check.tags.push_back(lines.empty() ? "" : lines.front().substr(6));
    check.text_end = start - 1 + length;
  }
  return check;
}

}  // namespace ks::qwktest
