#include "door/transfer/download.h"

#include <initializer_list>
#include <string>

#include "common/host/msg_email.h"
#include "common/platform/directory.h"
#include "common/util/date_time.h"
#include "common/util/work_ahead.h"
#include "door/bluewave/bw_inf.h"
#include "door/bluewave/bw_packet_files.h"
#include "door/bluewave/bw_writer.h"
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

void TellNothingBundled(Session& session) {
  session.terminal->WritePiped(kNothingBundledText);
  session.Log('-', " No messages bundled; no packet made");
}

// The scan, the bundling and the QWK writer; true when a packet with at
// least one message was written. The packet files are made while the scan
// runs, which touches nothing in the work directory: the writer waits for
// them, and a failure to make them ends the door there. The files are
// closed at every end.
bool BuildQwkPacket(Session& session, DownloadState& download) {
  QwkFiles files;
  WorkAhead making;
  making.Start([&session, &files] { PrepareQwkFiles(session, &files); });
  StartWrittenEmailList(&download.emails);
  bool nothing_bundled = false;
  ScanPacketWriter writer;
  writer.WritePacket = [&](ScanTable& table) {
    making.Finish();
    if (!WriteQwkPacket(session, table, files, download.areas, download.emails)) return false;
    // Block 0 is the producer's; a packet of it alone holds no message.
    nothing_bundled = files.messages.NextBlock() <= 1;
    return !nothing_bundled;
  };
  const bool built = BuildScanTable(session, download.table, true, writer);
  making.Finish();  // a scan the caller ended
  CloseQwkFiles(&files);
  if (nothing_bundled) TellNothingBundled(session);
  return built;
}

// The same with the Blue Wave writer: the .INF header before the scan, an
// area record for every base during it.
bool BuildBlueWavePacket(Session& session, DownloadState& download) {
  BlueWaveFiles files;
  PreparePacketFiles(session, &files);
  WriteInfHeader(session, files);
  StartWrittenEmailList(&download.emails);
  bool nothing_bundled = false;
  ScanPacketWriter writer;
  writer.AreaRecord = [&](uint32_t, const MsgBaseRec& base) {
    WriteInfAreaRecord(session, files, base);
  };
  writer.WritePacket = [&](ScanTable& table) {
    if (!BundleBlueWave(session, table, files, download.areas, download.emails)) return false;
    nothing_bundled = files.fti.size() == 0;
    return !nothing_bundled;
  };
  const bool built = BuildScanTable(session, download.table, false, writer);
  ClosePacketFiles(&files);
  if (nothing_bundled) TellNothingBundled(session);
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

// Where the packet goes: the work directory (remote) or LocalDownloadPath.
std::string PacketDirectory(Session& session) {
  return LocalCaller(session) ? session.setup.Get(SetupRec::LocalDownloadPath)
                              : session.state.NodeWorkDir;
}

// The name of the QWK packet in its directory.
std::string QwkPacketName(Session& session) {
  std::string name = QwkPacketFileName(session.host_config);
  if (LocalCaller(session)) name = FreeLocalQwkName(session.drives, PacketDirectory(session), name);
  return name;
}

// The name of the Blue Wave packet: PacketId and the caller's next
// extension, whose counters are saved at once.
std::string BlueWavePacketName(Session& session) {
  const std::string extension =
      NextBlueWaveExtension(&session.users.user(), NowSecondsAndWeekday(session.clock));
  session.users.SaveUser();
  return session.setup.Get(SetupRec::PacketId) + extension;
}

// Packs the written packet as `name`, deletes the packet's own files
// `components` from the work directory, offers the packet and finishes the
// session.
void DeliverPacket(Session& session, DownloadState& download, const std::string& name,
                   std::initializer_list<std::string> components) {
  const platform::DriveMap& drives = session.drives;
  const std::string& work_dir = session.state.NodeWorkDir;
  const std::string dir = PacketDirectory(session);
  // An archiver adds to an archive that is already there: the packet it
  // overwrites must go first, or old messages would travel in the new one.
  platform::DeleteFile(drives, dir + name);

  SessionPrograms programs(session);
  if (!Pack(programs.stage, programs.setting, dir + name, work_dir + "*.*")) return;
  for (const std::string& component : components)
    platform::DeleteFile(drives, work_dir + component);

  uint8_t logoff_mode = kNoLogoff;
  const DownloadOutcome outcome = RunDownloadScreen(session, programs, dir, name, &logoff_mode);
  if (outcome != DownloadOutcome::kNotDelivered) Finish(session, download, logoff_mode);
}

}  // namespace

void Download(Session& session) {
  ClearWorkDirectory(session);
  DownloadState download;
  if (WantsQwk(session)) {
    if (BuildQwkPacket(session, download))
      DeliverPacket(session, download, QwkPacketName(session), {"CONTROL.DAT", "MESSAGES.DAT"});
  } else if (BuildBlueWavePacket(session, download)) {
    const SetupRec& setup = session.setup;
    DeliverPacket(session, download, BlueWavePacketName(session),
                  {BlueWaveFileName(setup, ".DAT"), BlueWaveFileName(setup, ".INF"),
                   BlueWaveFileName(setup, ".FTI"), BlueWaveFileName(setup, ".MIX")});
  }
  FreeWrittenAreaList(&download.areas);
  session.terminal->ResumeIdle();
}

}  // namespace ks
