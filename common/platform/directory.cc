#include "common/platform/directory.h"

#include <dirent.h>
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
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitExtension(pattern, &pattern_base, &pattern_ext);
  SplitExtension(name, &name_base, &name_ext);
  return MatchPart(pattern_base, name_base) && MatchPart(pattern_ext, name_ext);
}

std::vector<FoundFile> FindFiles(const DriveMap& drives, std::string_view pattern, int* error) {
  std::vector<FoundFile> found;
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
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({std::string(name), path, static_cast<uint64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtime)});
  }
  closedir(d);
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  if (error) *error = found.empty() ? 2 : 0;
  return found;
}

int DeleteFile(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return native.error;
  if (::unlink(native.path.c_str()) != 0) {
    if (errno == ENOENT && !ParentExists(native.path)) return 3;
    return DosErrorOf(errno, true);
  }
  return 0;
}

int RenameFile(const DriveMap& drives, std::string_view from, std::string_view to) {
  NativeName source = ToNative(drives, from);
  if (source.error != 0) return source.error;
  NativeName target = ToNative(drives, to);
  if (target.error != 0) return target.error;
  if (::rename(source.path.c_str(), target.path.c_str()) != 0) {
    if (errno == EXDEV) return 17;
    if (errno == ENOENT && (!ParentExists(source.path) || !ParentExists(target.path))) return 3;
    return DosErrorOf(errno, true);
  }
  return 0;
}

int MakeDirectory(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  if (native.error != 0) return native.error;
  std::string path = native.path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (::mkdir(path.c_str(), 0777) != 0) return errno == ENOENT ? 3 : DosErrorOf(errno, true);
  return 0;
}

bool DirectoryExists(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  struct stat st;
  return native.error == 0 && stat(native.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileExists(const DriveMap& drives, std::string_view name) {
  NativeName native = ToNative(drives, name);
  struct stat st;
  return native.error == 0 && stat(native.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "./";
  std::string dir = buffer;
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return CurrentDirectory();
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

std::string GetSetting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace ks::platform
