/*
 * Takes paths apart and matches wildcards by string work alone; only FileExists looks at the
 * drives. DirOf and NameExtOf cut at the same place, so their results joined give the input again.
 */
#include "common/util/file_name.h"

#include "common/platform/directory.h"

namespace ks {

namespace {

// Where the name part begins: after the last directory or drive separator.
size_t NameStart(std::string_view file_name) {
  size_t cut = file_name.find_last_of("\\/:");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// Splits at the first "."; no "." gives an empty extension.
void SplitAtFirstDot(std::string_view name, std::string_view* base, std::string_view* ext) {
  size_t dot = name.find('.');
  *base = name.substr(0, dot);
  *ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// A "*" is never stepped past, so it takes the rest of the name and pattern characters after it
// have no effect.
bool MatchPart(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  for (char c : name) {
    if (p == pattern.size()) return false;  // name left over
    if (pattern[p] == '*') continue;        // matches this and every later character
    if (pattern[p] != '?' && pattern[p] != c) return false;
    ++p;
  }
  // A "*" also matches nothing, but a "?" needs a character: "A?" does not match "A".
  return p == pattern.size() || pattern[p] == '*';
}

}  // namespace

bool FileExists(const platform::DriveMap& drives, std::string_view name) {
  return !platform::FindFiles(drives, name).empty();
}

std::string AddBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && (result.back() == '\\' || result.back() == '/')) return result;
  // Only a path starting with "/" gets a "/"; an empty path becomes a single backslash.
  result += !result.empty() && result.front() == '/' ? '/' : '\\';
  return result;
}

std::string StripBackslash(std::string_view path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  return std::string(path);
}

std::string DirOf(std::string_view file_name) {
  return std::string(file_name.substr(0, NameStart(file_name)));
}

std::string NameExtOf(std::string_view file_name) {
  return std::string(file_name.substr(NameStart(file_name)));
}

std::string BaseName(std::string_view file_name) {
  // Expects a name without its directory, since the first dot anywhere ends the result: "A.B.C"
  // gives "A".
  size_t dot = file_name.find('.');
  if (dot == 0) return "0";
  return std::string(file_name.substr(0, dot));
}

bool WildMatch(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitAtFirstDot(pattern, &pattern_base, &pattern_ext);
  SplitAtFirstDot(name, &name_base, &name_ext);
  // "*.*" matches a name without an extension, while "*" alone does not match "A.TXT", its
  // extension pattern being empty.
  return MatchPart(pattern_base, name_base) && MatchPart(pattern_ext, name_ext);
}

}  // namespace ks
