/*
 * Turns one blank-free token into a verb with its argument texts, then turns those texts into
 * areas and counts. ParseBundlingToken only splits the token, so a verb can come back with an
 * argument that names no area; ParseAreaArgument and ParseCount decide that afterwards. Both read
 * digits through Decimal. Nothing here keeps state, and command letters match in upper case only.
 */
#include "door/scan/bundling_parse.h"

#include <limits>

#include "common/util/text.h"

namespace ks {
namespace {

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The digits of `text` as a number; nothing unless all of it (at least one
// character) is digits. Values past 32 bits are held at the largest.
std::optional<uint64_t> Decimal(std::string_view text) {
  // Without this, empty text would pass the loop and read as 0, which ParseCount would accept as a
  // count.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The ceiling is 4294967296, one more than a 32-bit number holds, so an oversized value still
    // compares greater than any area count. Cutting at each digit also keeps the 64-bit product
    // from overflowing, however long the text is.
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'),
                               std::numeric_limits<uint32_t>::max() + uint64_t{1});
  }
  return value;
}

// Called only for the nine letters ParseBundlingToken has matched, so the default stands for U.
BundlingVerb AreaVerb(char c) {
  switch (c) {
    case 'E':
      return BundlingVerb::kEverything;
    case '-':
      return BundlingVerb::kSkip;
    case '+':
      return BundlingVerb::kUnskip;
    case 'P':
      return BundlingVerb::kPersonal;
    case 'A':
      return BundlingVerb::kToAll;
    case 'K':
      return BundlingVerb::kKeyword;
    case 'F':
      return BundlingVerb::kFilter;
    case 'N':
      return BundlingVerb::kNoUpdate;
    default:
      return BundlingVerb::kUpdate;
  }
}

// a <letter> n: the letter at position 1 to 6 (1-based) of a token of 3 to
// 11 characters.
bool AreaFirst(std::string_view token, char letter, BundlingCommand* command) {
  size_t at = token.find(letter);
  if (at == std::string_view::npos || at + 1 > 6 || token.size() < 3 || token.size() > 11)
    return false;
  // The command is written only on a match, so a failed try for L leaves it untouched for the try
  // for B. "5L10" gives argument "5" and count "10".
  command->argument = std::string(token.substr(0, at));
  command->count = std::string(token.substr(at + 1));
  return true;
}

}  // namespace

BundlingCommand ParseBundlingToken(std::string_view token, bool interactive) {
  BundlingCommand command;
  if (token.empty()) return command;
  char c = token[0];
  // A and B are not in this set: a lone "A" becomes kToAll with an empty argument, and a lone "B"
  // stays kIgnored but still marks a change.
  if (IsOneOf(c, "+-EFKMNPU") && token.size() == 1) {
    command.verb = BundlingVerb::kUnrecognizable;
    return command;
  }
  command.marks_changed = IsOneOf(c, "+-ABEFKP");
  if (token == "!") {
    command.verb = BundlingVerb::kStop;
  } else if (token == "R") {
    command.verb = BundlingVerb::kRelist;
  } else if (token == "?") {
    command.verb = BundlingVerb::kShortHelp;
  } else if (token == "D") {
    command.verb = BundlingVerb::kDetailedHelp;
  } else if (IsOneOf(c, "E-+PAKFNU")) {
    command.verb = AreaVerb(c);
    // This branch comes before the search for L and B, so "E5L3" is E with argument "5L3".
    command.argument = std::string(token.substr(1));
  } else if (c == 'B' && token.size() >= 2 && (token[1] == 'N' || token[1] == 'O')) {
    // BN and BO must be taken before AreaFirst, which would read "BN7" as a first-n command with
    // count "N7".
    command.verb = token[1] == 'N' ? BundlingVerb::kMarkN : BundlingVerb::kUnmarkN;
    command.argument = std::string(token.substr(2));
  } else if (c == 'M' && interactive) {
    command.verb = BundlingVerb::kMacro;
    command.argument = std::string(token.substr(1));
  } else if (AreaFirst(token, 'L', &command)) {
    command.verb = BundlingVerb::kLastN;
  } else if (AreaFirst(token, 'B', &command)) {
    command.verb = BundlingVerb::kFirstN;
  }
  return command;
}

std::optional<AreaArgument> ParseAreaArgument(std::string_view text, uint32_t area_count) {
  std::string upper = UpperCase(text);
  if (upper == "*" || upper == "ALL") return AreaArgument{true, 0};
  std::optional<uint64_t> number = Decimal(upper);
  // Leading zeros are accepted, so "00003" is area 3. With an area_count of 0 no number passes,
  // though "*" still does.
  if (!number || *number < 1 || *number > area_count) return std::nullopt;
  return AreaArgument{false, static_cast<uint32_t>(*number)};
}

std::optional<uint32_t> ParseCount(std::string_view text) {
  std::optional<uint64_t> number = Decimal(text);
  if (!number) return std::nullopt;
  return static_cast<uint32_t>(std::min<uint64_t>(*number, std::numeric_limits<uint32_t>::max()));
}

}  // namespace ks
