// A session for the scan's tests: a host tree in a temporary directory,
// message bases and e-mail written into it, the caller JOHNNY PUBLIC
// ("John Q Public", security level 50) as a local caller whose keys are
// scripted, the local transcript and the activity log kept.
//
//   ScanRig rig;
//   uint32_t area = rig.AddBase(fixture::LocalBase("GEN", 1, "General"));
//   rig.Post("GEN", {...});
//   rig.Open();                 // the session, after the files are in place
//   ScanAreas(rig.session(), rig.table, true, {});
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/doorfiles/host_scan_rec.h"
#include "common/platform/file.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"
#include "door/terminal/fake_keyboard.h"
#include "door/terminal/terminal_rig.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/fake_clock.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks::fixture {

// An access condition the caller fails.
inline constexpr const char* kSysopOnly = "S255";

class ScanRig {
 public:
  ScanRig() : bbs_(dir_.path()) {
    bbs_.setup().Set(SetupRec::ReadAnyPrivateAcs, kSysopOnly);
    bbs_.setup().Set(SetupRec::ForcedAreaExemptAcs, kSysopOnly);
    bbs_.WriteAll();
    door_user_.Set(DoorUserRec::ScanPrivateMail, 1);
  }

  BbsFixture& bbs() { return bbs_; }
  // Settings the session takes at Open.
  SetupRec& setup() { return bbs_.setup(); }
  DoorUserRec& door_user() { return door_user_; }
  std::string msg_dir() const { return bbs_.NativeDir("msgs"); }

  // Adds a base to MBASES.DAT; returns its area number. A selected base is
  // in the caller's area selection.
  uint32_t AddBase(const MsgBaseRec& base, bool selected = true) {
    uint64_t record = AddMessageBase(bbs_.NativeDir("data"), base);
    if (selected) selected_.push_back(base.Get(MsgBaseRec::BaseNumber));
    return AreaOfBaseRecord(static_cast<uint32_t>(record));
  }
  void Post(std::string_view stem, const FixtureMessage& message) {
    WriteMessage(msg_dir(), stem, message);
  }
  // `count` messages to All, posted at 1000, 1001, ...
  void PostMany(std::string_view stem, int count, int32_t first_time = 1000) {
    for (int i = 0; i < count; ++i) {
      FixtureMessage message;
      message.posted_at = first_time + i;
      Post(stem, message);
    }
  }
  void Mail(const FixtureMessage& message) { WriteEmail(msg_dir(), message); }
  // The caller's lastread pointer of a base (his host scan record).
  void SetLastRead(std::string_view stem, int32_t last_read) {
    std::string bytes;
    for (uint16_t user = 1; user <= BbsFixture::kCaller; ++user) {
      HostScanRec rec = HostScanRec::Fresh();
      if (user == BbsFixture::kCaller) rec.Set(HostScanRec::LastRead, last_read);
      bytes += std::string(rec.view());
    }
    WriteNative(msg_dir() + std::string(stem) + ".SCN", bytes);
  }
  static void WriteNative(const std::string& path, std::string_view bytes) {
    platform::File file;
    CheckOk(file.OpenNative(path, platform::OpenMode::kCreate));
    CheckOk(file.WriteAt(0, bytes.data(), bytes.size()));
  }

  // Makes the session from the files and settings.
  void Open() {
    session_ = std::make_unique<Session>(clock);
    Session& s = *session_;
    s.drives = bbs_.Drives();
    s.setup = bbs_.setup();
    s.host_config = bbs_.config();
    s.host_user = bbs_.user(BbsFixture::kCaller);
    s.host_strings = bbs_.strings();
    s.state.UserNumber = BbsFixture::kCaller;
    s.state.NodeNumber = 1;
    s.state.NodeWorkDir = bbs_.RecordDir("temp") + "1/";
    CheckOk(s.message_bases.OpenNative(bbs_.NativeDir("data") + "MBASES.DAT"));
    s.users.user() = door_user_;
    s.areas.SelectedList() = selected_;
    s.screen.SetView(&view);
    s.terminal = std::make_unique<Terminal>(s.screen, clock, &keyboard);
    TerminalRecords records;
    records.user = &s.host_user;
    records.config = &s.host_config;
    records.strings = &s.host_strings;
    records.setup = &s.setup;
    records.drives = &s.drives;
    s.terminal->SetRecords(records);
    s.terminal->state().SecondsLeft = 3600;
    s.terminal->OpenLine(nullptr, 0);
    LogVisit visit;
    visit.node_number = 1;
    s.log.OpenLog(visit);
  }

  Session& session() { return *session_; }
  ScanAreaEntry& entry(uint32_t area) { return table.Entry(area); }
  // The selection bytes of an area, read from the scan table file.
  std::string Bytes(uint32_t area) {
    std::string bytes;
    table.ReadBlock(area, 0, table.Entry(area).MessageCount, &bytes);
    return bytes;
  }
  // The activity log of the visit so far.
  std::string LogText() {
    std::string text;
    platform::File file;
    if (file.OpenNative(bbs_.NativeDir("temp") + "TEMPLOG.1", platform::OpenMode::kRead) != 0)
      return text;
    uint64_t size = 0;
    file.Size(&size);
    text.resize(size);
    size_t got = 0;
    file.ReadAt(0, text.data(), text.size(), &got);
    text.resize(got);
    return text;
  }
  std::string ScanTablePath() const { return bbs_.NativeDir("temp") + "SCANTABL.1"; }

  FakeClock clock;
  TranscriptView view;
  FakeKeyboard keyboard{&clock};
  ScanTable table;

 private:
  static void CheckOk(int error) {
    if (error != 0) throw std::runtime_error("scan rig: DOS error " + std::to_string(error));
  }

  TempDir dir_;
  BbsFixture bbs_;
  DoorUserRec door_user_;
  std::vector<uint16_t> selected_;
  std::unique_ptr<Session> session_;
};

}  // namespace ks::fixture
