/*
 * Holds one directory's file names in a map filled by the constructor and answers lookups from it.
 * Rename and Delete change the disk first and the map only on success, so the two stay in step. A
 * caller that creates a file itself has to report it through Created.
 */
#include "maint/scan_directory.h"

#include "common/platform/directory.h"
#include "common/util/text.h"

namespace ks {

ScanDirectory::ScanDirectory(const platform::DriveMap& drives, std::string_view scan_path) {
  if (!scan_path.empty()) {  // else the current directory: names as they are
    native_dir_ = platform::ToNative(drives, scan_path).path;
    if (!native_dir_.empty() && native_dir_.back() != '/') native_dir_ += '/';
  }
  for (const platform::FoundFile& found :
       platform::FindFiles(drives, std::string(scan_path) + "*.*")) {
    files_.emplace(UpperCase(found.name), found.name);
  }
}

bool ScanDirectory::Exists(std::string_view name) const { return files_.contains(UpperCase(name)); }

std::string ScanDirectory::NativePath(std::string_view name) const {
  auto found = files_.find(UpperCase(name));
  return native_dir_ + (found != files_.end() ? found->second : std::string(name));
}

int ScanDirectory::Rename(std::string_view from, std::string_view to) {
  const std::string target = NativePath(to);
  if (int error = platform::RenameNativeFile(NativePath(from), target)) return error;
  // Erased before the insert, so renaming "a.txt" to "A.TXT", which share one key, still leaves an
  // entry.
  files_.erase(UpperCase(from));
  files_[UpperCase(to)] = target.substr(native_dir_.size());
  return 0;
}

int ScanDirectory::Delete(std::string_view name) {
  if (int error = platform::DeleteNativeFile(NativePath(name))) return error;
  files_.erase(UpperCase(name));
  return 0;
}

void ScanDirectory::Created(std::string_view name) {
  // Does nothing if the key is already listed.
  files_.emplace(UpperCase(name), std::string(name));
}

}  // namespace ks
