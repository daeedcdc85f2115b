// The files of a QWK packet in the node's work directory NodeWorkDir:
// CONTROL.DAT, MESSAGES.DAT, DOOR.ID and TOREADER.EXT, which stay open from
// before the scan until the session archives the packet, and NEWFILES.DAT,
// a copy of the sysop's new-files list. The .NDX index files are the
// writer's (qwk_writer.h).
#pragma once

#include "common/platform/file.h"
#include "door/qwk/qwk_messages_file.h"
#include "door/session/session.h"

namespace ks {

struct QwkFiles {
  platform::File control;  // CONTROL.DAT, written by WriteQwkPacket
  QwkMessagesFile messages;
  platform::File door_id;
  platform::File to_reader;  // TOREADER.EXT, left empty
};

// Creates the four files and writes DOOR.ID; MESSAGES.DAT starts empty (the
// writer puts block 0 in). When NewFilesList of SetupRec is set and names an
// existing file, it is copied byte for byte to NodeWorkDir + "NEWFILES.DAT";
// when either file cannot be opened the copy is left out silently. Failing
// to create or write a packet file is unrecoverable (DosFailure). The files
// are made after the clearing of the work directory and must not exist:
// whatever stands there under their names, a link above all, is refused
// (DosFailure 5) and never written through.
void PrepareQwkFiles(Session& session, QwkFiles* files);

// Copies the file `source` (a DOS name) byte for byte, in pieces of 4096
// bytes, to NodeWorkDir + `name`, a packet's copy of one of the sysop's
// files. When the source will not open, or the copy cannot be made new
// there (the name exists, a link above all), nothing is copied and 0 is
// returned; otherwise 0, or the DOS error of a failed read or write.
int CopyIntoWorkDir(Session& session, std::string_view source, std::string_view name);

// Closes the four files, ignoring errors (what MESSAGES.DAT still had
// buffered is written first). Used before archiving and when the work
// directory is cleared.
void CloseQwkFiles(QwkFiles* files);

}  // namespace ks
