// Loading SETUP.KS.
#pragma once

#include <string>
#include <string_view>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// The name of SETUP.KS in `directory` (which ends in a backslash or is empty
// for the current directory).
std::string SetupFileName(std::string_view directory);

// Reads record 0 of SETUP.KS (zero-filled first). Returns 0 or the DOS error
// number; a file shorter than one record is error 100.
int LoadSetup(const platform::DriveMap& drives, std::string_view file_name, SetupRec* setup);

}  // namespace ks
