#include "common/platform/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ks::platform {

namespace {

char UpperDrive(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` ignoring ASCII case.
// `*readable` is false when the directory could not be read at all.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& component,
                                        bool* readable = nullptr) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (readable != nullptr) *readable = d != nullptr;
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(d)) {
    if (strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

DriveMap DriveMap::Parse(std::string_view setting) {
  DriveMap map;
  size_t start = 0;
  while (start <= setting.size()) {
    size_t comma = setting.find(',', start);
    if (comma == std::string_view::npos) comma = setting.size();
    std::string_view entry = setting.substr(start, comma - start);
    // Blanks around an entry ("C=/x, D=/y") are the sysop's typing, not part
    // of it.
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.size() >= 3 && entry[1] == '=') {
      std::string value(entry.substr(2));
      if (entry[0] == '*') {
        if (value.size() == 1 && std::isalpha(static_cast<unsigned char>(value[0])))
          map.SetDefaultDrive(value[0]);
      } else if (std::isalpha(static_cast<unsigned char>(entry[0]))) {
        map.Map(entry[0], value);
      }
    }
    start = comma + 1;
  }
  return map;
}

DriveMap DriveMap::FromEnvironment() {
  const char* setting = std::getenv("KOVASEND_DRIVES");
  return Parse(setting == nullptr ? "" : setting);
}

void DriveMap::Map(char drive, std::string root) { roots_[UpperDrive(drive)] = std::move(root); }

void DriveMap::SetDefaultDrive(char drive) { default_drive_ = UpperDrive(drive); }

std::optional<std::string> DriveMap::Root(char drive) const {
  auto it = roots_.find(UpperDrive(drive));
  if (it == roots_.end()) return std::nullopt;
  return it->second;
}

namespace {

// The directories resolved during this process, which is one visit: the
// written native directory and the spelling it was found under. A directory
// the BBS or the sysop renames or removes meanwhile is noticed at its next
// use, when a file looked up in it is not there and the directory cannot be
// read, and looked up anew.
class ResolvedDirectories {
 public:
  std::optional<std::string> Find(const std::string& written) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = resolved_.find(written);
    if (it == resolved_.end()) return std::nullopt;
    return it->second;
  }
  void Remember(const std::string& written, const std::string& found) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Names come from records and settings; a bound keeps odd ones from
    // growing the table without end.
    if (resolved_.size() >= kMostRemembered) resolved_.clear();
    resolved_[written] = found;
  }
  void Forget(const std::string& written) {
    std::lock_guard<std::mutex> hold(mutex_);
    resolved_.erase(written);
  }
  void ForgetAll() {
    std::lock_guard<std::mutex> hold(mutex_);
    resolved_.clear();
  }

 private:
  static constexpr size_t kMostRemembered = 4096;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> resolved_;
};

ResolvedDirectories& Resolved() {
  static ResolvedDirectories directories;
  return directories;
}

// A DOS or native name taken apart: the native directory it starts from
// (empty: the current one) and its components, backslashes made slashes.
struct SplitName {
  std::string start;
  bool absolute = false;
  bool trailing_slash = false;
  std::vector<std::string> parts;  // the empty ones ("a//b") are skipped
};

int Split(const DriveMap& drives, std::string_view name, SplitName* split) {
  std::string rest;
  std::string base;  // native directory the rest is relative to
  if (!name.empty() && name[0] == '/') {
    // Already native. Directories from the records are still joined to names
    // with a backslash ("/srv/ks/temp/" + "1" + "\"), which becomes "/" here
    // like any other.
    rest = std::string(name);
  } else if (name.size() >= 2 && name[1] == ':' &&
             std::isalpha(static_cast<unsigned char>(name[0]))) {
    auto root = drives.Root(name[0]);
    if (!root) return 3;  // DOS: "Path not found"
    base = *root;
    rest = std::string(name.substr(2));
  } else if (!name.empty() && name[0] == '\\') {
    auto root = drives.Root(drives.default_drive());
    if (!root) return 3;
    base = *root;
    rest = std::string(name);
  } else {
    rest = std::string(name);
  }
  for (char& c : rest)
    if (c == '\\') c = '/';
  // "C:NAME" is relative to the drive's current directory, its root here.
  split->absolute = !base.empty() || (!rest.empty() && rest[0] == '/');
  split->trailing_slash = !rest.empty() && rest.back() == '/';
  split->start = base;
  if (split->start.size() > 1 && split->start.back() == '/') split->start.pop_back();
  if (split->absolute && split->start.empty()) split->start.assign(1, '/');
  size_t begin = 0;
  while (begin <= rest.size()) {
    size_t slash = rest.find('/', begin);
    if (slash == std::string::npos) slash = rest.size();
    if (slash > begin) split->parts.push_back(rest.substr(begin, slash - begin));
    begin = slash + 1;
  }
  return 0;
}

std::string Joined(const std::string& dir, const std::string& part) {
  return dir.empty() ? part : Join(dir, part);
}

// The directory `written` of the first `count` components, each kept as
// written where it exists and taken from a case-insensitive match
// otherwise; past a missing component the rest is as written, and
// `*missing` tells.
std::string WalkDirectory(const SplitName& split, size_t count, const std::string& written,
                          bool* missing) {
  *missing = false;
  // Where the whole directory exists as written, so does every component of
  // it, and the walk would keep each spelling: one lstat tells, instead of
  // one per component.
  if (count == 0 || Exists(written)) return written;
  std::string result = split.start;
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = split.parts[i];
    std::string candidate = Joined(result, part);
    if (!*missing && !Exists(candidate) && part != "." && part != "..") {
      if (auto match = FindCaseless(result.empty() ? "." : result, part)) {
        candidate = Joined(result, *match);
      } else {
        *missing = true;
      }
    }
    result = std::move(candidate);
  }
  return result;
}

NativeName Resolve(const DriveMap& drives, std::string_view name, bool last_as_written) {
  SplitName split;
  if (int error = Split(drives, name, &split); error != 0) return {"", error};
  std::string result;
  if (split.parts.empty()) {
    result = split.start;
  } else {
    const size_t count = split.parts.size() - 1;
    std::string written = split.start;
    for (size_t i = 0; i < count; ++i) written = Joined(written, split.parts[i]);
    // Names relative to the current directory are not remembered: it is
    // the process's, not the name's.
    const bool rememberable = split.absolute && count > 0;
    std::optional<std::string> dir = rememberable ? Resolved().Find(written) : std::nullopt;
    const bool remembered = dir.has_value();
    bool missing = false;
    if (!remembered) {
      dir = WalkDirectory(split, count, written, &missing);
      if (rememberable && !missing) Resolved().Remember(written, *dir);
    }
    const std::string& last = split.parts.back();
    result = Joined(*dir, last);
    if (!last_as_written && !missing && !Exists(result) && last != "." && last != "..") {
      bool readable = true;
      if (auto match = FindCaseless(dir->empty() ? "." : *dir, last, &readable)) {
        result = Joined(*dir, *match);
      } else if (remembered && !readable) {
        // The directory remembered is gone: look it up again.
        Resolved().Forget(written);
        return Resolve(drives, name, last_as_written);
      }
    }
  }
  if (result.empty()) result.assign(1, '.');
  if (split.trailing_slash && result.back() != '/') result += '/';
  return {result, 0};
}

}  // namespace

NativeName ToNative(const DriveMap& drives, std::string_view name) {
  return Resolve(drives, name, false);
}

NativeName ToNativeAsWritten(const DriveMap& drives, std::string_view name) {
  return Resolve(drives, name, true);
}

void ForgetResolvedDirectories() { Resolved().ForgetAll(); }

}  // namespace ks::platform
