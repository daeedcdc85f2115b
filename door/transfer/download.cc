#include "door/transfer/download.h"

#include <string>

#include "common/host/msg_email.h"
#include "common/platform/directory.h"
#include "door/config/lastread.h"
#include "door/qwk/qwk_files.h"
#include "door/qwk/qwk_writer.h"
#include "door/qwk/written_lists.h"
#include "door/scan/scan_build.h"
#include "door/session/session_end.h"
#include "door/transfer/download_screen.h"
#include "door/transfer/logoff.h"
#include "door/transfer/packet_names.h"
#include "door/transfer/session_transfer.h"

namespace ks {

namespace {

// What one download carries from the scan to the finish.
struct DownloadState {
  ScanTable table;
  WrittenAreaList areas;
  WrittenEmailList emails;
};

bool WantsQwk(Session& session) {
  return session.users.user().Get(DoorUserRec::UseQwk) != 0 &&
         session.Passes(session.setup.Get(SetupRec::QwkAcs));
}

void RefuseBlueWave(Session& session) {
  Terminal& terminal = *session.terminal;
  terminal.WriteLines("");
  terminal.WritePiped(kNoBlueWaveText);
  session.Log('!', " Blue Wave packet not made: this door makes QWK packets only");
  terminal.ResumeIdle();
  if (!session.state.AutoDownload) terminal.PauseKey();
}

// The scan, the bundling and the QWK writer; true when a packet with at
// least one message was written. The files are closed at every end.
bool BuildQwkPacket(Session& session, DownloadState& download) {
  QwkFiles files;
  PrepareQwkFiles(session, &files);
  StartWrittenEmailList(&download.emails);
  bool nothing_bundled = false;
  ScanPacketWriter writer;
  writer.WritePacket = [&](ScanTable& table) {
    if (!WriteQwkPacket(session, table, files, download.areas, download.emails)) return false;
    // Block 0 is the producer's; a packet of it alone holds no message.
    nothing_bundled = files.messages.NextBlock() <= 1;
    return !nothing_bundled;
  };
  const bool built = BuildScanTable(session, download.table, true, writer);
  CloseQwkFiles(&files);
  if (nothing_bundled) {
    session.terminal->WritePiped(kNothingBundledText);
    session.Log('-', " No messages bundled; no packet made");
  }
  return built;
}

// After a delivered packet, or an abort the caller wants counted all the
// same: his e-mail of the packet goes (when he asked for that) and his
// lastread pointers move.
void Finish(Session& session, DownloadState& download, uint8_t logoff_mode) {
  Terminal& terminal = *session.terminal;
  terminal.WritePiped("|09\xFE |11Nuking email/netmail\r\n");
  if (session.users.user().Get(DoorUserRec::NukeEmail) != 0) {
    MarkEmailDeleted(session.drives, session.host_config, session.state.UserNumber,
                     &session.host_user, download.emails);
  }
  UpdateAfterDownload(session, download.table, download.areas, session.state.UserNumber);
  RunLogoffStep(session, logoff_mode);
  terminal.WriteLines("", 2);
}

// Packs the written packet, offers it and finishes the session.
void DeliverPacket(Session& session, DownloadState& download) {
  const platform::DriveMap& drives = session.drives;
  const std::string& work_dir = session.state.NodeWorkDir;
  const bool local = LocalCaller(session);
  const std::string dir = local ? session.setup.Get(SetupRec::LocalDownloadPath) : work_dir;
  std::string name = QwkPacketFileName(session.host_config);
  if (local) name = FreeLocalQwkName(drives, dir, name);
  // An archiver adds to an archive that is already there: the packet it
  // overwrites must go first, or old messages would travel in the new one.
  platform::DeleteFile(drives, dir + name);

  SessionPrograms programs(session);
  if (!Pack(programs.stage, programs.setting, dir + name, work_dir + "*.*")) return;
  platform::DeleteFile(drives, work_dir + "CONTROL.DAT");
  platform::DeleteFile(drives, work_dir + "MESSAGES.DAT");

  uint8_t logoff_mode = kNoLogoff;
  const DownloadOutcome outcome = RunDownloadScreen(session, programs, dir, name, &logoff_mode);
  if (outcome != DownloadOutcome::kNotDelivered) Finish(session, download, logoff_mode);
}

}  // namespace

void Download(Session& session) {
  if (!WantsQwk(session)) {
    RefuseBlueWave(session);
    return;
  }
  ClearWorkDirectory(session);
  DownloadState download;
  if (BuildQwkPacket(session, download)) DeliverPacket(session, download);
  FreeWrittenAreaList(&download.areas);
  session.terminal->ResumeIdle();
}

}  // namespace ks
