// The bundling command language, without a terminal: what one token of a
// command line asks for, and what its area argument names.
//
// A command line is tokens separated by blanks. Tokens:
//   E a  - a  + a  P a  A a  K a  F a  N a  U a  BN a  BO a
//   a L n  a B n  (a before the letter, which is at position 1 to 6 of a
//                  token of 3 to 11 characters)
//   M m  R  ?  D  !
// a is a decimal area number, "*" or "ALL"; n a decimal count. Anything
// else is ignored. Tokens beginning with "A" are always the A command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

enum class BundlingVerb {
  kIgnored,         // no command: nothing happens
  kUnrecognizable,  // a lone command letter that needs an argument
  kStop,            // !
  kRelist,          // R
  kShortHelp,       // ?
  kDetailedHelp,    // D
  kEverything,      // E a
  kSkip,            // - a
  kUnskip,          // + a
  kPersonal,        // P a
  kToAll,           // A a
  kKeyword,         // K a
  kFilter,          // F a
  kNoUpdate,        // N a
  kUpdate,          // U a
  kMarkN,           // BN a
  kUnmarkN,         // BO a
  kMacro,           // M m (argument: the text after M)
  kLastN,           // a L n
  kFirstN,          // a B n
};

struct BundlingCommand {
  BundlingVerb verb = BundlingVerb::kIgnored;
  std::string argument;  // the area argument, or the macro's number text
  std::string count;     // n of a L n and a B n
  // Whether the token counts as a change however it ends (E - + P A K F and
  // B...); a L n and a B n count when they are carried out.
  bool marks_changed = false;
};

// What `token` (one token, no blanks) asks for. M is a macro only
// `interactive`ly (typed, not from a macro's text).
BundlingCommand ParseBundlingToken(std::string_view token, bool interactive);

// An area argument: every area, or one number.
struct AreaArgument {
  bool every = false;
  uint32_t area = 0;  // 1 .. area_count when not `every`
};

// "*" or "ALL" (any case), or a decimal number from 1 to `area_count`;
// nothing for anything else.
std::optional<AreaArgument> ParseAreaArgument(std::string_view text, uint32_t area_count);

// A decimal count of a L n and a B n (digits only); values beyond 32 bits
// are taken as the largest 32-bit count, since the count is cut to the
// area's total anyway.
std::optional<uint32_t> ParseCount(std::string_view text);

}  // namespace ks
