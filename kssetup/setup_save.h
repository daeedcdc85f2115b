// Writing the tool's files so that a reader never sees half of one: the new
// contents go to a temporary file beside the file, which is then renamed
// over it. A failed write leaves the old file as it was.
#pragma once

#include <string_view>

#include "common/doorfiles/setup_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// Makes `contents` the file `file_name`. Returns 0 or the DOS error.
int ReplaceFile(const platform::DriveMap& drives, std::string_view file_name,
                std::string_view contents);

// Writes `setup` as the file `file_name`. Returns 0 or the DOS error.
inline int SaveSetup(const platform::DriveMap& drives, std::string_view file_name,
                     const SetupRec& setup) {
  return ReplaceFile(drives, file_name, setup.view());
}

}  // namespace ks
