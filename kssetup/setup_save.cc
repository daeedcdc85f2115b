/*
 * Writes the new contents under the file's name plus ".NEW", then renames that over the file.
 */
#include "kssetup/setup_save.h"

#include <string>

#include "common/platform/directory.h"
#include "common/platform/file.h"

namespace ks {

int ReplaceFile(const platform::DriveMap& drives, std::string_view file_name,
                std::string_view contents) {
  const std::string temporary = std::string(file_name) + ".NEW";
  int error = platform::WriteWholeFile(drives, temporary, contents);
  if (error == 0) error = platform::RenameFile(drives, temporary, file_name);
  // The result of this delete is dropped, so the caller gets the error that stopped the
  // replacement.
  if (error != 0) platform::DeleteFile(drives, temporary);
  return error;
}

}  // namespace ks
