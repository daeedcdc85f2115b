// For the tests of the packet writer and the lastread pointers: a session on
// a fixture BBS with a remote caller on a fake line, message bases written
// byte for byte by the fixture, and a scan table filled by hand (the scan's
// own choice is its tests' business).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/host/msg_base_list.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "door/qwk/written_lists.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"
#include "door/terminal/terminal_rig.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks::fixture {

class PacketRig {
 public:
  // The clock stands at 5 March 2001 12:00.
  static constexpr int64_t kNow = 983793600;

  PacketRig() : bbs_(dir_.path()), clock_(kNow), session_(clock_) { bbs_.WriteAll(); }

  BbsFixture& bbs() { return bbs_; }
  FakeClock& clock() { return clock_; }
  FakeKeyboard& keyboard() { return keyboard_; }
  Session& session() { return session_; }
  ScanTable& table() { return table_; }
  std::string MsgDir() const { return bbs_.NativeDir("msgs"); }
  std::string WorkDir() const { return bbs_.NativeDir("temp") + "1/"; }
  const std::string& Transcript() const { return view_.text(); }

  // Appends a base to MBASES.DAT (before Start); its record number.
  uint64_t AddBase(const MsgBaseRec& base) { return AddMessageBase(bbs_.NativeDir("data"), base); }

  // Loads the session's records, opens MBASES.DAT and the terminal, and
  // selects the bases numbered in `selected` (every base is readable unless
  // its ReadCondition says otherwise).
  void Start(const std::vector<uint16_t>& selected) {
    session_.setup = bbs_.setup();
    session_.host_config = bbs_.config();
    session_.host_user = bbs_.user(BbsFixture::kCaller);
    session_.state.UserNumber = BbsFixture::kCaller;
    session_.state.NodeNumber = 1;
    session_.state.NodeWorkDir = WorkDir();
    platform::MakeDirectory(session_.drives, WorkDir());
    if (OpenMessageBases(session_.drives, session_.host_config, &session_.message_bases) != 0)
      throw std::runtime_error("MBASES.DAT");
    session_.screen.SetView(&view_);
    session_.terminal = std::make_unique<Terminal>(session_.screen, clock_, &keyboard_);
    TerminalState& state = session_.terminal->state();
    state.Emulation = TerminalEmulation::kAnsi;
    state.ComPort = 1;
    state.LineSpeed = 38400;
    state.NodeNumber = 1;
    state.SecondsLeft = 3600;
    auto line = std::make_unique<FakeLine>(&clock_);
    line_ = line.get();
    session_.terminal->OpenLine(std::move(line), 25);
    session_.areas.SelectedList() = selected;
    session_.areas.NumberReadableBases(
        session_.message_bases, [this](const MsgBaseRec& base) { return session_.CanRead(base); });
    table_.Begin(session_.drives, session_.setup.Get(SetupRec::TempPath) + "SCANTABL.1",
                 static_cast<uint32_t>(CountMessageBases(session_.message_bases) + 2), {});
  }

  // Puts an area into the scan table with these selection bytes; its
  // DownloadCount is the number of bytes a writer bundles. TotalDownload
  // adds it up.
  ScanAreaEntry& SetArea(uint32_t area, std::string_view bytes, uint16_t mode = kScannedMode) {
    ScanAreaEntry& entry = table_.Entry(area);
    entry.Mode = mode;
    entry.SelectionOffset = table_.FileSize();
    entry.MessageCount = static_cast<uint32_t>(bytes.size());
    entry.DownloadCount = 0;
    for (char c : bytes) entry.DownloadCount += IsBundled(static_cast<uint8_t>(c)) ? 1 : 0;
    table_.AppendBytes(bytes);
    if (!entry.Has(kSkipped)) table_.TotalDownload += entry.DownloadCount;
    return entry;
  }

  // A file of the node's work directory, whole; empty when missing.
  std::string WorkFile(std::string_view name) const {
    return NativeFile(WorkDir() + std::string(name));
  }
  std::string NativeFile(const std::string& path) const {
    std::string contents;
    platform::ReadWholeFile(session_.drives, path, &contents);
    return contents;
  }
  bool WorkFileExists(std::string_view name) const {
    return platform::RegularFileExists(session_.drives, WorkDir() + std::string(name));
  }

 private:
  TempDir dir_;
  BbsFixture bbs_;
  FakeClock clock_;
  TranscriptView view_;
  FakeKeyboard keyboard_{&clock_};
  FakeLine* line_ = nullptr;
  Session session_;
  ScanTable table_;
};

// `n` selection bytes of new messages chosen for the packet.
inline std::string Chosen(size_t n, uint8_t extra = 0) {
  return std::string(n, static_cast<char>(kIsNew | kIsSelected | extra));
}

}  // namespace ks::fixture
