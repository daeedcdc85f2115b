// Replacing a file whole: the new bytes go to a temporary file beside it,
// reach the disk, and the temporary file is renamed over the old one. A run
// stopped at any moment leaves the old file or the new one, never a mix; at
// most the temporary file stays behind, for the next run to delete.
#pragma once

#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

// Writes `bytes` to `temp_name` (created or emptied), waits until they are
// on the disk, and renames `temp_name` to `name`. Any failure is
// unrecoverable (DosFailure); the old file then stays as it was.
void ReplaceFile(const platform::DriveMap& drives, std::string_view name,
                 std::string_view temp_name, std::string_view bytes);

// Deletes `name` when it exists; another failure is unrecoverable.
void DeleteIfPresent(const platform::DriveMap& drives, std::string_view name);

}  // namespace ks
