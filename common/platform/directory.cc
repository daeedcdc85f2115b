/*
 * Carries out directory work on DOS names: ToNative turns a name into a native path, the system
 * call runs, and a failing errno comes back as a DOS error number. Searching reads a directory and
 * filters it by a DOS mask. Emptying a tree works instead from open descriptors and names relative
 * to them, and checks device and inode at each step down or up, so that a directory swapped
 * meanwhile is noticed. The functions keep no state between calls.
 */
#include "common/platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/platform/file.h"

namespace ks::platform {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Matches one half of a name, base or extension, ignoring case. A star accepts whatever is left,
// so pattern text after it is not looked at: "A*B" matches "AXC".
bool MatchPart(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  for (size_t n = 0; n < name.size(); ++n) {
    if (p >= pattern.size()) return false;
    if (pattern[p] == '*') return true;
    if (pattern[p] != '?' && Upper(pattern[p]) != Upper(name[n])) return false;
    ++p;
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

// POSIX says ENOENT both for a missing file and for a missing directory on
// the way to it; DOS tells them apart as 2 "File not found" and 3 "Path not
// found".
bool ParentExists(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;
  std::string dir = path.substr(0, slash == 0 ? 1 : slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SplitExtension(std::string_view name, std::string_view* base, std::string_view* ext) {
  // The last dot divides: "a.b.txt" is "a.b" and "txt". Without a dot the extension is empty.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the directory open as `fd`, without "." and "..".
int EntryNames(int fd, std::vector<std::string>* names) {
  names->clear();
  // closedir closes the descriptor it was given, so the stream gets a duplicate and `fd` stays
  // open. The two share one read position, hence the rewind before reading.
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* d = ::fdopendir(copy);
  if (d == nullptr) {
    int error = errno;
    ::close(copy);
    return error;
  }
  ::rewinddir(d);
  while (dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  ::closedir(d);
  return 0;
}

// Opens the subdirectory `name` of `parent`, known by lstat as `st`, as a
// directory and never through a link; gives its owner the permissions to
// empty it when he lacks them. -1 with errno on failure.
int OpenSubdirectory(int parent, const std::string& name, const struct stat& st) {
  if ((st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
    ::fchmodat(parent, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
  int fd = ::openat(parent, name.c_str(), kDirectoryFlags);
  if (fd < 0) return -1;
  struct stat opened;
  // Device and inode together identify a directory, so a mismatch with the earlier lstat shows
  // that another one now has the name.
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    ::close(fd);
    errno = EBUSY;  // it changed between the look and the opening
    return -1;
  }
  return fd;
}

// Removes everything inside the directory open as `top`, which stays open.
// Going down, the directory left is closed; coming back up, its parent is
// opened again through ".." and checked to be the same directory. 0 or the
// errno of the first failure.
int EmptyTree(int top) {
  // One directory on the way from `top` to the current one: its entries, the index of the next one
  // to handle, and the identity checked on the way back up.
  struct Level {
    std::vector<std::string> names;
    size_t next = 0;
    dev_t device = 0;
    ino_t inode = 0;
  };
  int first_error = 0;
  // Keeps the first error and lets the work go on; an entry that is already gone counts as
  // removed.
  auto note = [&first_error](int error) {
    if (first_error == 0 && error != ENOENT) first_error = error;
  };
  std::vector<Level> levels(1);
  struct stat top_st;
  if (::fstat(top, &top_st) != 0) return errno;
  levels[0].device = top_st.st_dev;
  levels[0].inode = top_st.st_ino;
  if (int error = EntryNames(top, &levels[0].names)) return error;
  // `fd` is the directory of levels.back(). Apart from `top` no other level stays open, so a deep
  // tree does not use up descriptors.
  int fd = top;
  while (true) {
    // Fetched anew in each turn, because push_back may move the levels.
    Level& level = levels.back();
    if (level.next == level.names.size()) {
      if (levels.size() == 1) break;
      int parent = ::openat(fd, "..", kDirectoryFlags);
      int up_error = errno;
      ::close(fd);
      levels.pop_back();
      struct stat parent_st;
      if (parent < 0 || ::fstat(parent, &parent_st) != 0 ||
          parent_st.st_dev != levels.back().device || parent_st.st_ino != levels.back().inode) {
        if (parent >= 0) ::close(parent);
        note(parent < 0 ? up_error : EBUSY);
        return first_error;  // the way back is lost: stop rather than guess
      }
      // `top` is the caller's descriptor, so the second one opened through ".." is closed and
      // `top` used again.
      if (levels.size() == 1) {
        ::close(parent);
        fd = top;
      } else {
        fd = parent;
      }
      const Level& back = levels.back();
      // `next` was advanced on the way down, so the emptied directory is the entry before it: with
      // names A and B, coming back from A finds next at 1 and removes names[0]. If something
      // inside stayed, this fails too, but the earlier error is the one kept.
      if (::unlinkat(fd, back.names[back.next - 1].c_str(), AT_REMOVEDIR) != 0) note(errno);
      continue;
    }
    const std::string name = level.names[level.next++];
    struct stat st;
    // Looks at the entry itself, so a link to a directory is unlinked below and its target left
    // alone.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      note(errno);
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (::unlinkat(fd, name.c_str(), 0) != 0) note(errno);
      continue;
    }
    int child = OpenSubdirectory(fd, name, st);
    if (child < 0) {
      note(errno);
      continue;
    }
    Level down;
    down.device = st.st_dev;
    down.inode = st.st_ino;
    // A directory that cannot be listed is noted and left, and its siblings are still handled.
    if (int error = EntryNames(child, &down.names)) {
      note(error);
      ::close(child);
      continue;
    }
    if (fd != top) ::close(fd);
    fd = child;
    levels.push_back(std::move(down));
  }
  return first_error;
}

// Removes the subdirectory `name` of `parent` with all it holds.
int RemoveSubdirectory(int parent, const std::string& name, const struct stat& st) {
  int child = OpenSubdirectory(parent, name, st);
  if (child < 0) return errno;
  int error = EmptyTree(child);
  ::close(child);
  // Tried even after a failure inside; its own error counts only when emptying reported none.
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && error == 0) error = errno;
  return error;
}

EntryKind KindOf(const struct stat& st) {
  // A link count above 1 means the file has another name somewhere, so writing to it would change
  // that one too.
  if (S_ISREG(st.st_mode)) return st.st_nlink > 1 ? EntryKind::kHardLink : EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(st.st_mode)) return EntryKind::kSymbolicLink;
  if (S_ISFIFO(st.st_mode)) return EntryKind::kFifo;
  if (S_ISSOCK(st.st_mode)) return EntryKind::kSocket;
  return EntryKind::kDevice;
}

// The directory `name` opened for its entries, or -1 with the DOS error.
int OpenTop(const DriveMap& drives, std::string_view name, int* error) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) {
    *error = native.error;
    return -1;
  }
  // The top directory is the sysop's and may be reached through a link.
  int fd = ::open(native.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) *error = errno == ENOENT || errno == ENOTDIR ? 3 : DosErrorOf(errno, true);
  return fd;
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  // The lone star needs this: split at the dot it has an empty extension and would miss "A.TXT".
  if (pattern == "*.*" || pattern == "*") return true;
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitExtension(pattern, &pattern_base, &pattern_ext);
  SplitExtension(name, &name_base, &name_ext);
  return MatchPart(pattern_base, name_base) && MatchPart(pattern_ext, name_ext);
}

std::vector<FoundFile> FindFiles(const DriveMap& drives, std::string_view pattern, int* error) {
  std::vector<FoundFile> found;
  // The colon is a divider too: "C:\DATA\*.IDX" gives "C:\DATA\" and "*.IDX", and "C:*.IDX" gives
  // "C:" and "*.IDX".
  size_t cut = pattern.find_last_of("\\/:");
  std::string dir =
      cut == std::string_view::npos ? std::string() : std::string(pattern.substr(0, cut + 1));
  std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::string native_dir = ".";
  if (!dir.empty()) {
    NativeName native = ToNative(drives, dir);
    if (native.error != 0) {
      if (error) *error = native.error;
      return found;
    }
    native_dir = native.path;
  }
  DIR* d = opendir(native_dir.c_str());
  if (d == nullptr) {
    if (error) *error = 3;
    return found;
  }
  if (!native_dir.empty() && native_dir.back() != '/') native_dir += '/';
  bool wild = mask.find_first_of("*?") != std::string_view::npos;
  while (dirent* entry = readdir(d)) {
    std::string_view name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    bool matches = wild ? DosWildcardMatch(mask, name)
                        : name.size() == mask.size() &&
                              std::equal(name.begin(), name.end(), mask.begin(),
                                         [](char a, char b) { return Upper(a) == Upper(b); });
    if (!matches) continue;
    std::string path = native_dir + std::string(name);
    struct stat st;
    // stat follows links, so a link to a regular file is found; directories and entries gone since
    // readdir are passed over.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({std::string(name), path, static_cast<uint64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtime)});
  }
  closedir(d);
  // readdir gives no fixed order; sorting by bytes makes the result repeatable.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  if (error) *error = found.empty() ? 2 : 0;
  return found;
}

int DeleteFile(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return native.error;
  return DeleteNativeFile(native.path);
}

int DeleteNativeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT && !ParentExists(path)) return 3;
    return DosErrorOf(errno, true);
  }
  return 0;
}

int RenameFile(const DriveMap& drives, std::string_view from, std::string_view to) {
  NativeName source = ToNative(drives, from);
  if (source.error != 0) return source.error;
  NativeName target = ToNative(drives, to);
  if (target.error != 0) return target.error;
  return RenameNativeFile(source.path, target.path);
}

int RenameNativeFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // rename cannot cross file systems; DOS calls that error 17, not the same device.
    if (errno == EXDEV) return 17;
    if (errno == ENOENT && (!ParentExists(from) || !ParentExists(to))) return 3;
    return DosErrorOf(errno, true);
  }
  return 0;
}

int MakeDirectory(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return native.error;
  std::string path = native.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // ENOENT from mkdir concerns the way to the new directory, since the name itself is expected to
  // be absent.
  if (::mkdir(path.c_str(), 0777) != 0) return errno == ENOENT ? 3 : DosErrorOf(errno, true);
  return 0;
}

bool DirectoryExists(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  struct stat st;
  return native.error == 0 && stat(native.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// 0 when `path` is a regular file, else the DOS error; `*missing` when it
// is not there at all.
int StatRegularFile(const std::string& path, bool* missing) {
  struct stat st;
  *missing = false;
  if (stat(path.c_str(), &st) != 0) {
    *missing = errno == ENOENT || errno == ENOTDIR;
    return *missing ? 2 : DosErrorOf(errno, false);
  }
  // Something there that is not a regular file is error 5, access denied.
  return S_ISREG(st.st_mode) ? 0 : 5;
}

}  // namespace

// Tries the name through ToNativeAsWritten and turns to ToNative only if nothing is there.
// Something found but unusable ends the search with its error, and `*native` is set only on
// success.
int FindRegularFile(const DriveMap& drives, std::string_view name, std::string* native) {
  bool missing = false;
  NativeName as_written = ToNativeAsWritten(drives, name);
  if (as_written.error != 0) return as_written.error;
  int error = StatRegularFile(as_written.path, &missing);
  if (!missing) {
    if (error == 0) *native = as_written.path;
    return error;
  }
  NativeName found = ToNative(drives, name);
  if (found.error != 0) return found.error;
  error = StatRegularFile(found.path, &missing);
  if (missing) return MissingNameError(found.path);
  if (error == 0) *native = found.path;
  return error;
}

bool RegularFileExists(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  struct stat st;
  return native.error == 0 && stat(native.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int ClearDirectory(const DriveMap& drives, std::string_view name) {
  int error = 0;
  int top = OpenTop(drives, name, &error);
  if (top < 0) return error;
  error = EmptyTree(top);
  ::close(top);
  // The directory itself remains, emptied as far as possible.
  return DosErrorOf(error, true);
}

std::vector<RemovedEntry> RemoveAllButPlainFiles(const DriveMap& drives, std::string_view name,
                                                 int* error) {
  std::vector<RemovedEntry> removed;
  int failure = 0;
  int top = OpenTop(drives, name, &failure);
  if (top < 0) {
    if (error) *error = failure;
    return removed;
  }
  std::vector<std::string> names;
  failure = EntryNames(top, &names);
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    struct stat st;
    if (::fstatat(top, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const EntryKind kind = KindOf(st);
    if (kind == EntryKind::kFile) continue;
    // Recorded before the attempt, so the result also names entries that could not be removed;
    // `*error` then tells of the first failure.
    removed.push_back({entry, kind});
    int entry_error = kind == EntryKind::kDirectory            ? RemoveSubdirectory(top, entry, st)
                      : ::unlinkat(top, entry.c_str(), 0) != 0 ? errno
                                                               : 0;
    if (failure == 0 && entry_error != ENOENT) failure = entry_error;
  }
  ::close(top);
  if (error) *error = DosErrorOf(failure, true);
  return removed;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  // Both results end in a slash, so a file name can be appended directly.
  if (getcwd(buffer, sizeof buffer) == nullptr) return "./";
  std::string dir = buffer;
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  // readlink writes no terminating NUL; its return value is the length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return CurrentDirectory();
  std::string path(buffer, static_cast<size_t>(n));
  // Keeps the slash: "/opt/x/door" gives "/opt/x/".
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string GetSetting(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one give the same result.
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace ks::platform
