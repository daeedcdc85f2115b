/*
 * Swaps a file's contents by way of a temporary file, or removes a file that may be missing.
 */
#include "maint/replace_file.h"

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"

namespace ks {

void ReplaceFile(const platform::DriveMap& drives, std::string_view name,
                 std::string_view temp_name, std::string_view bytes) {
  platform::File temp;
  CheckDos(temp.Open(drives, temp_name, platform::OpenMode::kCreate));
  CheckDos(temp.WriteAt(0, bytes.data(), bytes.size()));
  // Must come before the rename; otherwise a power loss could leave `name` pointing at bytes still
  // unwritten.
  CheckDos(temp.Sync());
  CheckDos(temp.Close());
  CheckDos(platform::RenameFile(drives, temp_name, name));
}

void DeleteIfPresent(const platform::DriveMap& drives, std::string_view name) {
  if (!platform::RegularFileExists(drives, name)) return;
  CheckDos(platform::DeleteFile(drives, name));
}

}  // namespace ks
