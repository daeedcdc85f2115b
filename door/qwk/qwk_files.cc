#include "door/qwk/qwk_files.h"

#include <string>

#include "common/util/failure.h"
#include "door/qwk/qwk_control.h"

namespace ks {
namespace {

// Copies the sysop's new-files list into the packet, in pieces of 4096 bytes.
void CopyNewFilesList(Session& session) {
  const std::string source_name = session.setup.Get(SetupRec::NewFilesList);
  if (source_name.empty()) return;
  platform::File source;
  if (source.Open(session.drives, source_name, platform::OpenMode::kRead) != 0) return;
  platform::File target;
  if (target.Open(session.drives, session.state.NodeWorkDir + "NEWFILES.DAT",
                  platform::OpenMode::kCreateNew) != 0) {
    return;
  }
  char piece[4096];
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    CheckDos(source.ReadAt(offset, piece, sizeof piece, &got));
    if (got == 0) break;
    CheckDos(target.WriteAt(offset, piece, got));
    offset += got;
  }
  CheckDos(target.Close());
  CheckDos(source.Close());
}

}  // namespace

void PrepareQwkFiles(Session& session, QwkFiles* files) {
  const platform::DriveMap& drives = session.drives;
  const std::string& dir = session.state.NodeWorkDir;
  CheckDos(files->control.Open(drives, dir + "CONTROL.DAT", platform::OpenMode::kCreateNew));
  CheckDos(files->door_id.Open(drives, dir + "DOOR.ID", platform::OpenMode::kCreateNew));
  CheckDos(files->to_reader.Open(drives, dir + "TOREADER.EXT", platform::OpenMode::kCreateNew));
  CheckDos(files->messages.Create(drives, dir + "MESSAGES.DAT"));
  const std::string door_id = QwkDoorIdText();
  CheckDos(files->door_id.WriteAt(0, door_id.data(), door_id.size()));
  CopyNewFilesList(session);
}

void CloseQwkFiles(QwkFiles* files) {
  files->control.Close();
  files->messages.Close();
  files->door_id.Close();
  files->to_reader.Close();
}

}  // namespace ks
