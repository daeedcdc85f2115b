// Process-wide start-up state, set while the door starts and read by the
// rest of the session. Whether the activity log is open is the log's own
// state (ActivityLog::LogOpen).
#pragma once

#include <cstdint>
#include <string>

namespace ks {

struct StartupState {
  bool ShareLoaded = false;     // files are shared read/write, deny none
  uint16_t UserNumber = 0;      // the caller's record in USERS.DAT
  std::string NodeWorkDir;      // TempPath + node number + "\"
  bool AutoDownload = false;    // option /D
  bool AutoUpload = false;      // option /U
  bool ClosingBox = true;       // draw the closing credits box at exit
  bool MessagesPosted = false;  // create SCANMSGS.SEM at exit
};

}  // namespace ks
