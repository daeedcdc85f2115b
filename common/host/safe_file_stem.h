// Whether a file stem read from a host record may become part of a path.
//
// A stem is joined to a directory and an extension by concatenation, so a
// record from outside must not be able to lead anywhere else. A safe stem is
// 1 to 8 characters of a DOS file name: letters, digits, the punctuation
// DOS allows in names (! # $ % & ' ( ) - @ ^ _ ` { } ~) and bytes from 128
// up. Refused: empty or longer stems, path separators, drive colons, dots,
// blanks, wildcards, control bytes and DEL, and the names of DOS devices
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CLOCK$), which on the host's
// own system open a device instead of a file.
#pragma once

#include <string_view>

namespace ks {

bool IsSafeFileStem(std::string_view stem);

}  // namespace ks
