#include "common/platform/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace ks::platform {

namespace {

char UpperDrive(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` ignoring ASCII case.
std::optional<std::string> FindCaseless(const std::string& dir, const std::string& component) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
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

NativeName ToNative(const DriveMap& drives, std::string_view name) {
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
    if (!root) return {"", 3};  // DOS: "Path not found"
    base = *root;
    rest = std::string(name.substr(2));
  } else if (!name.empty() && name[0] == '\\') {
    auto root = drives.Root(drives.default_drive());
    if (!root) return {"", 3};
    base = *root;
    rest = std::string(name);
  } else {
    rest = std::string(name);
  }
  for (char& c : rest)
    if (c == '\\') c = '/';
  if (!base.empty() && !rest.empty() && rest[0] != '/') {
    // "C:NAME" is relative to the drive's current directory, its root here.
    rest = "/" + rest;
  }
  // Walk the components, keeping the written spelling where it exists and
  // taking the case-insensitive match otherwise.
  std::string path = base.empty() ? std::string() : base;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  std::vector<std::string> parts;
  size_t start = 0;
  bool absolute = !rest.empty() && rest[0] == '/';
  while (start <= rest.size()) {
    size_t slash = rest.find('/', start);
    if (slash == std::string::npos) slash = rest.size();
    parts.push_back(rest.substr(start, slash - start));
    start = slash + 1;
  }
  bool trailing_slash = !rest.empty() && rest.back() == '/';
  std::string result = path;
  if (absolute && base.empty()) result.assign(1, '/');
  auto joined = [&](const std::string& dir, const std::string& part) {
    return dir.empty() && !absolute && base.empty() ? part : Join(dir.empty() ? "/" : dir, part);
  };
  // Where the whole directory exists as written, so does every component of
  // it, and the walk would keep each spelling: one lstat tells, instead of
  // one per component.
  size_t first = 0;
  size_t last = parts.size();
  while (last > 0 && parts[last - 1].empty()) --last;
  if (last > 1) {
    std::string dir = result;
    for (size_t i = 0; i + 1 < last; ++i)
      if (!parts[i].empty()) dir = joined(dir, parts[i]);
    if (!dir.empty() && Exists(dir)) {
      result = dir;
      first = last - 1;
    }
  }
  bool missing = false;  // once a component is missing, the rest is as written
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string candidate = joined(result, part);
    if (!missing && !Exists(candidate) && part != "." && part != "..") {
      std::string dir = result.empty() ? "." : result;
      if (auto match = FindCaseless(dir, part)) {
        candidate = joined(result, *match);
      } else {
        missing = true;
      }
    }
    result = candidate;
  }
  if (result.empty()) result.assign(1, base.empty() ? '.' : '/');
  if (trailing_slash && result.back() != '/') result += '/';
  return {result, 0};
}

NativeName ToNativeAsWritten(const DriveMap& drives, std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  if (slash == std::string_view::npos) return ToNative(drives, name);
  NativeName dir = ToNative(drives, name.substr(0, slash + 1));
  if (dir.error != 0) return dir;
  dir.path += name.substr(slash + 1);
  return dir;
}

}  // namespace ks::platform
