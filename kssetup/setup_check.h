// `kssetup check`: looks at a SETUP.KS and the host BBS it names as the door
// will use them, and tells each problem in plain words, one a line, with the
// name of the field it comes from.
//
// It checks, in this order:
//   - RenegadePath: RENEGADE.DAT is there and of a host generation the door
//     knows (the generation and the host's version text are named first);
//   - DataPath (of RENEGADE.DAT): the data directory is there, holds
//     USERS.DAT and MBASES.DAT, and every host file the door uses fits the
//     generation's record sizes;
//   - every directory and file of the setup: set, ending in a separator
//     where it is a directory, on a drive KOVASEND_DRIVES maps, and there;
//   - MenuPath holds the door's display files;
//   - the program of each command line of the archiver and protocol slots in
//     use is found (on PATH for a bare name), behind the host's archiver or
//     protocol directory as the door runs it;
//   - each access condition reads cleanly (access_lint.h).
// A run that finds nothing wrong ends with 0, any problem with 1, a SETUP.KS
// that cannot be read with 2.
#pragma once

#include <ostream>
#include <string>

#include "common/platform/dos_path.h"

namespace ks {

inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckFoundProblems = 1;
inline constexpr int kCheckUnreadableSetup = 2;

// Checks the setup `setup_file` (a DOS or native name), looking for bare
// program names in `search_path` (a PATH value); writes what it found to
// `out` and returns the exit code.
int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out,
               const std::string& search_path);
// The same with this process's PATH.
int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out);

}  // namespace ks
