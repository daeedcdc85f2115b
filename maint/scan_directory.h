// The files of ScanPath, listed once.
//
// NUKE and PACKSCAN look at and rename one file per door user. Looking each
// name up on disk the way DOS names are (dos_path.h: a name not found as
// written is searched for in its whole directory) would read the directory
// once per missing name, which for thousands of users is most of the run.
// The list is read once instead; names are matched without regard to case,
// as the door finds them, and a new file gets the spelling asked for. Only
// this program changes the directory while it runs (no node is in the door).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

class ScanDirectory {
 public:
  // Lists the regular files of `scan_path` (none when it does not exist).
  ScanDirectory(const platform::DriveMap& drives, std::string_view scan_path);

  bool Exists(std::string_view name) const;
  // The native path of `name`: the file's when it exists, else the new one's.
  std::string NativePath(std::string_view name) const;
  // Renames an existing file `from` to `to` (replacing a `to` that exists).
  // Returns 0 or the DOS error.
  int Rename(std::string_view from, std::string_view to);
  // Deletes an existing file; returns 0 or the DOS error.
  int Delete(std::string_view name);
  // Notes that `name` was created at NativePath(name).
  void Created(std::string_view name);

 private:
  std::string native_dir_;                    // with a trailing "/", or empty
  std::map<std::string, std::string> files_;  // upper-case name -> name on disk
};

}  // namespace ks
