// Pieces of DOS file names, and the wildcard match of file requests.
//
// Names are DOS names as the records hold them ("C:\KS\TEMP\1\MAIL.QWK");
// a native name ("/srv/ks/temp/MAIL.QWK") splits the same way, at its last
// "\", "/" or ":".
#pragma once

#include <string>
#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

// True when a directory search for `name` (which may hold "*" and "?") finds
// at least one ordinary file: no directories, hidden files or anything else.
bool FileExists(const platform::DriveMap& drives, std::string_view name);

// The path with a "\" appended unless it already ends in one; an empty path
// gives "\". A native path (one that begins with "/") gets "/" instead, and
// one that already ends in "/" is left alone: native names are used as they
// are written, so a backslash would become part of the name.
std::string AddBackslash(std::string_view path);
// The path without one trailing "\" (or "/").
std::string StripBackslash(std::string_view path);
// The directory part with its trailing separator; empty when there is none.
std::string DirOf(std::string_view file_name);
// The name with its extension, without the directory.
std::string NameExtOf(std::string_view file_name);
// The part before the first "."; the whole name when it has none; "0" when
// it begins with ".".
std::string BaseName(std::string_view file_name);

// The match of a file request's pattern against a file name. Both split at
// their first "." into base and extension (none when there is no "."), and
// each part must match its own: a character matches itself, "?" any one
// character, "*" the rest of the part; a name part left over when the pattern
// part is used up does not match. Comparison is exact: callers upper-case
// both sides. "F*" does not match "FOO.TXT"; "*.*" matches "README".
bool WildMatch(std::string_view pattern, std::string_view name);

}  // namespace ks
