// For the tests of the QWK reply tosser: a BBS tree with its message bases,
// and a caller's session on fakes (local, or on a fake line), into which a
// reply file is tossed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/history_rec.h"
#include "common/host/msg_base_list.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"
#include "door/qwk/qwk_reply_toss.h"
#include "door/terminal/program_end.h"
#include "door/session/session.h"
#include "door/session/session_end.h"
#include "door/terminal/terminal_rig.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks::qwktest {

// A BBS tree, its message bases and a caller's session on fakes: local, or
// with `remote_` on a fake line whose loss ends the visit as in the door.
class TossRig {
 public:
  TossRig() : bbs_(dir_.path()) {}

  // Writes the tree, the bases and the reply file, and tosses it.
  void Toss(const std::string& reply_file) {
    Start();
    WriteReplyFile(reply_file);
    TossQwkReplies(session_);
  }

  void Start() {
    bbs_.WriteAll();
    for (const MsgBaseRec& base : bases_) fixture::AddMessageBase(bbs_.NativeDir("data"), base);
    std::filesystem::create_directories(bbs_.NativeDir("temp") + "1");
    session_.drives = bbs_.Drives();
    session_.setup = bbs_.setup();
    session_.host_config = bbs_.config();
    session_.host_user = bbs_.user(fixture::BbsFixture::kCaller);
    session_.state.UserNumber = fixture::BbsFixture::kCaller;
    session_.state.NodeNumber = 1;
    session_.state.NodeWorkDir = bbs_.RecordDir("temp") + "1/";
    session_.state.AutoUpload = true;
    CheckDos(OpenMessageBases(session_.drives, session_.host_config, &session_.message_bases));
    session_.screen.SetView(&view_);
    session_.terminal = std::make_unique<Terminal>(session_.screen, clock_, &keyboard_);
    session_.terminal->state().SecondsLeft = 3600;
    if (remote_) {
      // A caller on a line, whose loss ends the visit as in the door.
      session_.terminal->state().ComPort = 1;
      session_.terminal->state().LineSpeed = 38400;
      auto line = std::make_unique<fixture::FakeLine>(&clock_);
      line_ = line.get();
      session_.terminal->OpenLine(std::move(line), 0);
      session_.terminal->handlers().CarrierLost = [this] { CarrierLostHandler(session_); };
    } else {
      session_.terminal->OpenLine(nullptr, 0);
    }
    LogVisit visit;
    visit.node_number = 1;
    session_.log.OpenLog(visit);
  }

  void WriteReplyFile(const std::string& bytes) {
    CheckDos(platform::WriteWholeFile(platform::DriveMap(),
                                      bbs_.NativeDir("temp") + "1/KOVABBS.MSG", bytes));
  }

  std::vector<fixture::StoredMessage> Stored(std::string_view stem) {
    return fixture::ReadMessages(bbs_.NativeDir("msgs"), stem);
  }
  template <typename Rec>
  Rec DiskRecord(const std::string& path, uint64_t n) {
    RecordFile file(Rec::kSize);
    CheckDos(file.OpenNative(path, platform::OpenMode::kRead));
    Rec record;
    CheckDos(file.Read(n, &record));
    return record;
  }
  HostUserRec DiskUser(uint16_t n) {
    return DiskRecord<HostUserRec>(bbs_.NativeDir("data") + "USERS.DAT", n);
  }
  HistoryRec Today() {
    return DiskRecord<HistoryRec>(bbs_.NativeDir("data") + "HISTORY.DAT",
                                  bbs_.history().size() - 1);
  }
  int32_t PostCounter() {
    return DiskRecord<HostConfigRec>(bbs_.NativeDir("bbs") + "RENEGADE.DAT", 0)
        .Get(HostConfigRec::PostCounter);
  }
  MsgBaseRec DiskBase(uint64_t r) {
    return DiskRecord<MsgBaseRec>(bbs_.NativeDir("data") + "MBASES.DAT", r);
  }
  std::string LogText() {
    std::string text;
    CheckDos(platform::ReadWholeFile(session_.drives, session_.log.TempLogName(1), &text));
    return text;
  }
  const std::string& Screen() const { return view_.text(); }
  static size_t Count(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
      ++n;
    return n;
  }

  // Tosses as TossQwkReplies does; the exit code when the visit ended in it.
  std::optional<int> TossEndingVisit(const std::string& reply_file) {
    WriteReplyFile(reply_file);
    try {
      TossQwkReplies(session_);
    } catch (const ProgramEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }
  std::vector<std::string> Subjects(std::string_view stem) {
    std::vector<std::string> found;
    for (const auto& message : Stored(stem))
      found.push_back(message.header.Get(MsgHeaderRec::Subject));
    return found;
  }

  fixture::TempDir dir_;
  fixture::BbsFixture bbs_;
  bool remote_ = false;
  fixture::FakeLine* line_ = nullptr;
  std::vector<MsgBaseRec> bases_ = {fixture::LocalBase("GENERAL", 1, "General"),
                                    fixture::NetworkedBase("FIDONET", 2, "Fidonet Chat")};
  fixture::FakeClock clock_;
  fixture::FakeKeyboard keyboard_{&clock_};
  fixture::TranscriptView view_;
  Session session_{clock_};
};

}  // namespace ks::qwktest
