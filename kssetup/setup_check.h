// `kssetup check`: looks at a SETUP.KS and the host BBS it names as the door
// will use them, and tells each problem in plain words.
//
// Today it checks the host side: RENEGADE.DAT is found at RenegadePath and
// is of a host generation the door knows (the generation and the host's
// version text are named), and every host file the door uses fits that
// generation's record sizes. A run that finds nothing wrong ends with 0,
// any problem with 1, a SETUP.KS that cannot be read with 2.
#pragma once

#include <ostream>
#include <string>

#include "common/platform/dos_path.h"

namespace ks {

inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckFoundProblems = 1;
inline constexpr int kCheckUnreadableSetup = 2;

// Checks the setup `setup_file` (a DOS or native name); writes what it found
// to `out`, one line each, and returns the exit code.
int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out);

}  // namespace ks
