#include "door/transfer/upload.h"

#include <functional>

#include "common/platform/directory.h"
#include "common/util/text.h"
#include "door/bluewave/bw_reply_toss.h"
#include "door/filereq/serve_requests.h"
#include "door/qwk/qwk_reply_toss.h"
#include "door/session/session_end.h"
#include "door/transfer/packet_names.h"
#include "door/transfer/session_transfer.h"

namespace ks {

namespace {

constexpr uint8_t kRuleColor = 9;
constexpr size_t kRuleBase = 37;

std::string ProtocolName(Session& session) {
  return session.setup.Protocol(session.users.user().Get(DoorUserRec::ProtocolIndex) + 1)
      .Get(ProtocolRec::Name);
}

void ShowUploadPrompt(Session& session) {
  Terminal& terminal = *session.terminal;
  const std::string packet_id = session.setup.Get(SetupRec::PacketId);
  const std::string protocol = ProtocolName(session);
  const std::string rule = UploadRuleText(packet_id, protocol);
  terminal.ClearScreen();
  terminal.SetColor(kRuleColor);
  terminal.WriteLines(rule);
  terminal.WritePiped("|09Please begin upload of |11" + BlueWaveReplyName(session.setup) +
                      "|09 or |11" + QwkReplyPacketName(session.host_config) + "|09 with |11" +
                      protocol + "\r\n");
  terminal.SetColor(kRuleColor);
  terminal.WriteLines(rule);
  terminal.WritePiped("|10Press <CTRL-X> several times to abort upload.\r\n\r\n");
}

std::string_view EntryKindText(platform::EntryKind kind) {
  switch (kind) {
    case platform::EntryKind::kFile:
      return "a file";
    case platform::EntryKind::kHardLink:
      return "a hard link, a second name of a file";
    case platform::EntryKind::kDirectory:
      return "a directory";
    case platform::EntryKind::kSymbolicLink:
      return "a symbolic link";
    case platform::EntryKind::kFifo:
      return "a named pipe";
    case platform::EntryKind::kDevice:
      return "a device";
    case platform::EntryKind::kSocket:
      return "a socket";
  }
  return "not a file";
}

// Right after unpacking, before anything is read: only plain files stay.
// A link, a directory or a hard link could lead the toss, or
// the next archiver or download, to a file outside the work directory,
// whichever archiver made it.
void KeepOnlyPlainFiles(Session& session) {
  for (const platform::RemovedEntry& entry :
       platform::RemoveAllButPlainFiles(session.drives, session.state.NodeWorkDir)) {
    session.Log('!',
                " Removed \"" + LoggableText(entry.name) +
                    "\" from the unpacked reply packet: " + std::string(EntryKindText(entry.kind)));
  }
}

// After a failed unpack: tells the sysop when a file reached the size limit,
// which is why the archiver failed.
void LogSizeLimitReached(Session& session, uint64_t limit) {
  if (limit == 0) return;
  for (const platform::FoundFile& file :
       platform::FindFiles(session.drives, session.state.NodeWorkDir + "*.*")) {
    if (file.size < limit) continue;
    session.Log('!', " Unpacking stopped: \"" + LoggableText(file.name) +
                         "\" reached the size limit of " + std::to_string(limit) + " bytes");
    return;
  }
}

// Unpacks the reply `file` into the work directory and hands it to `toss`.
void ProcessReplyFile(Session& session, SessionPrograms& programs, const std::string& file,
                      const std::function<void(Session&)>& toss) {
  Terminal& terminal = *session.terminal;
  terminal.SuspendIdle();
  if (!Unpack(programs.stage, programs.setting, file)) {
    LogSizeLimitReached(session, programs.setting.unpack_size_limit);
    return;
  }
  KeepOnlyPlainFiles(session);
  if (LocalCaller(session) && session.setup.Get(SetupRec::DeleteLocalReplies) != 0)
    platform::DeleteFile(session.drives, file);
  toss(session);
  terminal.ResumeIdle();
}

// Where a QWK reply that came in the same batch as a Blue Wave one waits
// while the Blue Wave reply is unpacked, tossed and cleared away: beside
// the node's work directory, under a name of the node's own.
std::string SetAsideName(Session& session) {
  return session.setup.Get(SetupRec::TempPath) + "QWKREPLY." +
         std::to_string(session.terminal->state().NodeNumber);
}

}  // namespace

std::string UploadRuleText(std::string_view packet_id, std::string_view protocol_name) {
  const size_t length = (2 * packet_id.size() + protocol_name.size() + kRuleBase) % 256;
  return std::string(length, '\xC4');
}

void Upload(Session& session) {
  Terminal& terminal = *session.terminal;
  const platform::DriveMap& drives = session.drives;
  const std::string& work_dir = session.state.NodeWorkDir;
  const std::string blue_wave = BlueWaveReplyName(session.setup);
  const std::string qwk = QwkReplyPacketName(session.host_config);
  ClearWorkDirectory(session);
  ShowUploadPrompt(session);

  SessionPrograms programs(session);
  const bool local = LocalCaller(session);
  const std::string dir = local ? session.setup.Get(SetupRec::LocalUploadPath) : work_dir;
  if (!local && !Receive(programs.stage, programs.setting, work_dir + blue_wave)) {
    terminal.ResumeIdle();
    return;
  }
  const bool has_blue_wave = platform::RegularFileExists(drives, dir + blue_wave);
  const bool has_qwk = platform::RegularFileExists(drives, dir + qwk);
  if (!has_blue_wave && !has_qwk) {
    terminal.ResumeIdle();
    if (local) {
      terminal.WritePiped("|12");
      terminal.WriteText(dir + blue_wave + " does not exist!\r\n");
      if (!session.state.AutoUpload) terminal.PauseKey();
    } else {
      terminal.WritePiped(kNoReplyReceivedText);
      session.Log('!', " No reply packet received");
    }
    return;
  }
  if (has_blue_wave) {
    // A QWK reply received in the same batch lies in the work directory
    // too; it waits for its own turn outside it.
    const bool set_aside =
        has_qwk && !local && platform::RenameFile(drives, dir + qwk, SetAsideName(session)) == 0;
    ProcessReplyFile(session, programs, dir + blue_wave, [&](Session& s) {
      TossBlueWaveReply(s);
      // The files a Blue Wave reply requests go out in the same visit, over
      // the line the reply came in on.
      FileSender send;
      if (!local)
        send = [&](const std::string& path) {
          return Send(programs.stage, programs.setting, path);
        };
      ServeRequests(s, send);
    });
    ClearWorkDirectory(session);
    if (set_aside) platform::RenameFile(drives, SetAsideName(session), dir + qwk);
  }
  // Cleared after a failed archiver too: what it left may be as big as the
  // size limit allows, or not a file at all.
  if (has_qwk) {
    ProcessReplyFile(session, programs, dir + qwk, ProcessQwkReply);
    ClearWorkDirectory(session);
  }
  terminal.ResumeIdle();
}

}  // namespace ks
