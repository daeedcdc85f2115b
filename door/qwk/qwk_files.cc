/*
 * Creates the files of a packet in the node's work directory, copies the sysop's files in beside
 * them and closes the packet's files again. PrepareQwkFiles has to run before messages are
 * written; it leaves its files open in QwkFiles, and CloseQwkFiles ends their use.
 */
#include "door/qwk/qwk_files.h"

#include <string>

#include "common/util/failure.h"
#include "door/qwk/qwk_control.h"

namespace ks {

int CopyIntoWorkDir(Session& session, std::string_view source_name, std::string_view name) {
  platform::File source;
  if (source.Open(session.drives, source_name, platform::OpenMode::kRead) != 0) return 0;
  platform::File target;
  if (target.Open(session.drives, session.state.NodeWorkDir + std::string(name),
                  platform::OpenMode::kCreateNew) != 0) {
    return 0;
  }
  char piece[4096];
  uint64_t offset = 0;
  // The offset moves on by what was really read, and a read of 0 bytes marks the end: a file of
  // 5000 bytes takes reads of 4096, 904 and 0.
  for (;;) {
    size_t got = 0;
    if (int error = source.ReadAt(offset, piece, sizeof piece, &got)) return error;
    if (got == 0) break;
    if (int error = target.WriteAt(offset, piece, got)) return error;
    offset += got;
  }
  // A failed close of the copy is reported like a failed write.
  if (int error = target.Close()) return error;
  return source.Close();
}

void PrepareQwkFiles(Session& session, QwkFiles* files) {
  const platform::DriveMap& drives = session.drives;
  const std::string& dir = session.state.NodeWorkDir;
  // The door's own files in its own work directory, emptied before: made
  // under their exact names, with no caseless search of the directory.
  CheckDos(
      files->control.OpenAsWritten(drives, dir + "CONTROL.DAT", platform::OpenMode::kCreateNew));
  CheckDos(files->door_id.OpenAsWritten(drives, dir + "DOOR.ID", platform::OpenMode::kCreateNew));
  CheckDos(
      files->to_reader.OpenAsWritten(drives, dir + "TOREADER.EXT", platform::OpenMode::kCreateNew));
  CheckDos(files->messages.Create(drives, dir + "MESSAGES.DAT"));
  const std::string door_id = QwkDoorIdText();
  CheckDos(files->door_id.WriteAt(0, door_id.data(), door_id.size()));
  const std::string new_files = session.setup.Get(SetupRec::NewFilesList);
  // A list that cannot be opened gives 0 and passes CheckDos; only a read, write or close error in
  // the copy stops the session's packet.
  if (!new_files.empty()) CheckDos(CopyIntoWorkDir(session, new_files, "NEWFILES.DAT"));
}

void CloseQwkFiles(QwkFiles* files) {
  files->control.Close();
  files->messages.Close();
  files->door_id.Close();
  files->to_reader.Close();
}

}  // namespace ks
