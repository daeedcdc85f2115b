// Access condition strings: the host's guard on message bases, conferences,
// e-mail, netmail and door features.
//
// A condition string is upper-cased and stripped of blanks, then read left to
// right as terms, each an operator and an operand:
//   operator  "&" and, "|" or, "!" and not; a term without one gets "&"
//   operand   a group "(" ... up to the first ")", or one condition
// Terms are combined into a result that starts true, strictly left to right,
// without precedence: S20|S30&FA is ((true and S20) or S30) and FA. A "^"
// anywhere makes the string true, else a "%" anywhere makes it false.
//
// Groups do not nest. A group runs to the first ")" of the remaining text;
// when there is none it takes the rest of the text and its contents are all
// of it after the "(" except the last character. Inside a group, a term that
// begins with "(" takes the rest of the group and is true; a ")" left over
// after a group is a term of its own and is true.
//
// A condition is a letter and its argument. C, E, F, G, J, M, O, R, V and Z
// take exactly one character; every other letter takes the run of decimal
// digits after it, read as a 16-bit signed number n (no digits, or a value
// above 32767, makes a condition that needs n false):
//   A n  age in completed years >= n        C x  passes conference x's condition
//   D n  DownloadSecurity >= n              E x  terminal: A ANSI, V AVATAR,
//   F x  access letter x (A-Z) is set            N bit 04h of Flags byte 2
//   G x  Sex is "F" for x = F, else "M"     K n  byte 449 = n
//   L n  byte 450 = n                       R x  restriction flag x is set
//   S n  SecurityLevel >= n mod 256         T n  TimeLeftToday >= n
//   U n  the caller's user number = n       Y n  minutes since midnight >= n
//   X n  (ConditionX div 86400) - today's day number since 1970 >= n
//   ZZ   PostCount / LogonCount >= PostCallRatio[SecurityLevel] / 100
//   JJ   bit 40h of Flags byte 2
// Every other condition is true: letters without a meaning, M, O and V with
// any argument, J and Z followed by another character.
//
// Decisions where the host's rule leaves no value or goes wrong:
//   - A one-character condition at the very end of the string, with its
//     argument missing, is false for C, E, F, G, J, R and Z. An operator at
//     the very end (an empty condition) is true.
//   - A reads BirthDate "MM/DD/YY"; YY not above the current year's last two
//     digits is this century, the rest the one before, so a caller born in
//     08 is not 118. A birth date whose digits cannot be read, or one that
//     lies in the future, fails every A condition.
//   - ZZ with LogonCount 0 is true only when the required ratio is 0 or less.
//   - C x for a character outside 40h to 5Ah is false. C x is true for every
//     x in range when CONFRENC.DAT does not exist, and false when the file
//     holds no whole record. A conference condition is evaluated at most
//     kMaxConferenceDepth levels deep; a C condition below that is false, so
//     conferences that refer to each other end. Each conference's value is
//     worked out once per level within one call.
//   - CONFRENC.DAT that exists but cannot be opened or read is an
//     unrecoverable failure.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/clock.h"
#include "common/platform/dos_path.h"

namespace ks {

// Everything a condition can look at. Callers refresh TimeLeftToday of the
// user record before they check.
struct AccessContext {
  const HostUserRec& user;           // the caller's host record
  const HostConfigRec& config;       // PostCallRatio; DataPath for CONFRENC.DAT
  uint16_t user_number;              // condition U
  platform::LocalTime now;           // conditions A, X and Y
  const platform::DriveMap& drives;  // to open CONFRENC.DAT
};

// How many conference conditions may lie inside one another.
inline constexpr int kMaxConferenceDepth = 4;

// Whether the caller passes `condition`. Reads CONFRENC.DAT for C conditions
// and has no other effect. Any bytes of any length are evaluated safely.
bool CheckAccess(const AccessContext& context, std::string_view condition);

}  // namespace ks
