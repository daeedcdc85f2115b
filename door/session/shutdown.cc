#include "door/session/shutdown.h"

#include <string>

#include "common/platform/file.h"
#include "common/util/local_writer.h"
#include "door/session/closing_box.h"
#include "door/session/error_text.h"

namespace ks {

int ShutDown(Session& session, int exit_code, const DosFailure* failure) {
  StartupState& state = session.state;
  LocalScreen& screen = session.screen;
  if (state.ClosingBox) {
    screen.SetWindow(1, kScreenRows);
    screen.SetAttribute(7);
    screen.Clear();
    DrawClosingBox(screen);
  }
  if (failure != nullptr) {
    exit_code = failure->number();
    WriteLocal(screen, "|12Error (#" + std::to_string(failure->number()) + " at " +
                           failure->where().Text() + "): |03" + ErrorText(failure->number()) +
                           "\r\n");
    screen.SetAttribute(7);
    session.Log('!', " CRITICAL ERROR at " + failure->where().Text() + " - " +
                         ErrorText(failure->number()));
    session.Log('!', " Program execution halted.");
  }
  session.Log('~', " Exiting with errorlevel " + std::to_string(exit_code));
  // Whether the visit reached the sysop's log file changes nothing now.
  if (session.log.LogOpen()) session.log.CloseAndAppendLog();
  if (state.MessagesPosted) {
    state.MessagesPosted = false;
    // The semaphore tells the BBS to rescan its bases; failing to make it
    // costs only that rescan, and the program is ending anyway.
    platform::WriteWholeFile(session.drives, session.setup.Get(SetupRec::DoorPath) + "SCANMSGS.SEM",
                             "");
  }
  return exit_code;
}

}  // namespace ks
