// DOS file names on this machine.
//
// The BBS's records hold DOS paths such as "C:\RG\DATA\USERS.DAT". They are
// built by plain concatenation, as the DOS program did, and converted once, at
// the moment a file is opened, searched or run:
//   X:\...   drive X through the drive map (KOVASEND_DRIVES, "C=/srv/bbs/c")
//   \...     the root of the default drive (C unless the map names "*=X")
//   /...     already a native name (backslashes joined to it still
//            become "/")
//   other    relative to the current directory
// Every backslash becomes "/". A component that does not exist exactly as
// written is looked up case-insensitively in its directory; a name that is
// not found at all keeps the spelling written, so a new file gets it.
// The directory of an absolute name, once found, is remembered for the rest
// of the process (one visit), so that opening the many files of one
// directory does not look up its components again; a remembered directory
// that was renamed or removed meanwhile is looked up anew at its next use.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ks::platform {

class DriveMap {
 public:
  DriveMap() = default;
  // Parses "C=/srv/bbs/c,D=/mnt/files,*=D". Malformed entries are ignored.
  static DriveMap Parse(std::string_view setting);
  // The map of the KOVASEND_DRIVES setting of this process.
  static DriveMap FromEnvironment();

  void Map(char drive, std::string root);
  void SetDefaultDrive(char drive);
  char default_drive() const { return default_drive_; }
  // The native directory of a drive letter (any case), or none.
  std::optional<std::string> Root(char drive) const;

 private:
  std::map<char, std::string> roots_;
  char default_drive_ = 'C';
};

struct NativeName {
  std::string path;  // the native name, empty when error is not 0
  int error = 0;     // 0, or 3 "Path not found" (no such drive)
};

// Converts a DOS or native file name to the native name, looking up each
// component case-insensitively where it does not exist as written.
NativeName ToNative(const DriveMap& drives, std::string_view name);

// The same with the last component exactly as written: for a file the door
// creates in a directory of its own, where a caseless search would read the
// whole directory for every new file.
NativeName ToNativeAsWritten(const DriveMap& drives, std::string_view name);

// Forgets every directory remembered: for a caller whose name as written
// was not found, which cannot tell a missing file from a directory renamed
// since it was remembered.
void ForgetResolvedDirectories();

}  // namespace ks::platform
