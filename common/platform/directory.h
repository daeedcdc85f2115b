// Directory search and the file-system operations on names.
//
// A file search takes a DOS name whose last component may hold wildcards.
// Name and extension are matched separately and without regard to case; "*"
// matches the rest of its part, "?" any one character; "*.*" matches every
// file. Only regular files are found: no directories, no hidden (dot) files,
// nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks::platform {

struct FoundFile {
  std::string name;         // as stored on disk, without the directory
  std::string native_path;  // the full native name
  uint64_t size = 0;
  int64_t modified = 0;  // seconds since 1970, local time
};

// True when `name` matches the DOS wildcard `pattern` (case-insensitive).
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// The files matching `pattern`, sorted by name. `*error` (when given) is 0, or
// 3 when the directory does not exist, 2 when nothing matched.
std::vector<FoundFile> FindFiles(const DriveMap& drives, std::string_view pattern,
                                 int* error = nullptr);

int DeleteFile(const DriveMap& drives, std::string_view name);
int RenameFile(const DriveMap& drives, std::string_view from, std::string_view to);
// The same on native paths taken as they are: no drive map and no lookup
// of the spelling, for a caller that already knows the names on disk.
int DeleteNativeFile(const std::string& path);
int RenameNativeFile(const std::string& from, const std::string& to);
int MakeDirectory(const DriveMap& drives, std::string_view name);
bool DirectoryExists(const DriveMap& drives, std::string_view name);
bool RegularFileExists(const DriveMap& drives, std::string_view name);
// Finds the regular file `name` without opening it: 0 and its native path
// in `*native`, 2 or 3 when it is missing, 5 when it is not a regular file.
// The name as written is tried first, as File::Open does.
int FindRegularFile(const DriveMap& drives, std::string_view name, std::string* native);

// Emptying a directory that holds what callers sent. Entries are looked at
// with lstat and never followed: a symbolic link is removed as a name, and
// what it points to, file or directory, stays as it is. A subdirectory is
// emptied the same way and removed, however deep it goes; one descriptor is
// held at a time beside the top directory's. A subdirectory without
// permissions for its owner gets them first, so that it can be emptied.

// Removes every entry inside directory `name` (the directory itself stays):
// regular files, symbolic links (dangling ones too), fifos, devices and
// sockets, and subdirectories with all they hold. An entry that cannot be
// removed is passed over. 0, or the DOS error of the first failure (3 when
// `name` is no directory).
int ClearDirectory(const DriveMap& drives, std::string_view name);

// What an entry of a directory is, as lstat tells it.
enum class EntryKind {
  kFile,      // a regular file with one name
  kHardLink,  // a regular file that has other names as well
  kDirectory,
  kSymbolicLink,
  kFifo,
  kDevice,
  kSocket,
};

struct RemovedEntry {
  std::string name;
  EntryKind kind;
};

// Removes every entry directly inside directory `name` that is not a
// regular file with a single name: symbolic links, subdirectories (with all
// they hold), fifos, devices, sockets, and files that have a second name
// (a hard link may be a name of a file anywhere on the same file system).
// The entries found, sorted by name; `*error` (when given) is 0, or the DOS
// error of the first failure (3 when `name` is no directory).
std::vector<RemovedEntry> RemoveAllButPlainFiles(const DriveMap& drives, std::string_view name,
                                                 int* error = nullptr);

// The process's current directory, native, with a trailing "/".
std::string CurrentDirectory();
// The directory of the running program's file, native, with a trailing "/".
std::string ProgramDirectory();

// An environment setting; empty when unset.
std::string GetSetting(const char* name);

}  // namespace ks::platform
