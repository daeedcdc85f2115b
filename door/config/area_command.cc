/*
 * Turns what the caller types about areas into commands: keys are read into one line, the line is
 * cut at blanks, and each item becomes a sign with a range of area numbers. A single-key command
 * comes back at once, without Enter. Ranges are not put in order or held to the highest area here,
 * so 9-3 comes out as 9 to 3.
 */
#include "door/config/area_command.h"

#include <climits>
#include <optional>

#include "common/util/text.h"

namespace ks {

namespace {

constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kEnter = '\r';
constexpr size_t kLongestCommand = 78;

bool Taken(char key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return true;
  return std::string_view("[]<>-*+? ").find(key) != std::string_view::npos;
}

// A decimal number with an optional sign, within 32 bits; nothing else.
std::optional<int64_t> ReadNumber(std::string_view text) {
  size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
    // Checked after every digit, so a long row of digits stops before it could overflow the 64-bit
    // value. The limit is on the digits without the sign, so -2147483648 is refused.
    if (value > INT32_MAX) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::string ReadAreaCommand(Terminal& terminal) {
  terminal.SetColor(15);
  std::string line;
  for (;;) {
    const char key = UpperChar(terminal.GetKey());
    if (key == kEnter) break;
    if (key == kBackspace || key == kDelete) {
      if (!line.empty()) {
        terminal.WriteText("\b \b");
        line.pop_back();
      }
      continue;
    }
    if (!Taken(key)) continue;
    // Only as the first character; later on the line these keys are plain text.
    if (line.empty() && std::string_view("<>?Q[]").find(key) != std::string_view::npos) {
      return std::string(1, key);
    }
    terminal.WriteText(std::string(1, key));
    line += key;
    if (line.size() >= kLongestCommand) break;
  }
  return TrimTrailing(TrimLeading(line, ' '), ' ');
}

std::vector<std::string> SplitAreaItems(std::string_view command) {
  std::vector<std::string> items;
  std::string item;
  for (char c : command) {
    if (c != ' ') {
      item += c;
    } else if (!item.empty()) {
      items.push_back(item);
      item.clear();
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

AreaItem ParseAreaItem(std::string_view item, int64_t highest) {
  AreaItem result;
  std::string_view rest = item;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    result.operation = rest[0];
    rest.remove_prefix(1);
  }
  std::string_view low_text = rest;
  std::string_view high_text = rest;
  // The search starts after the first character, so a minus in front stays with the low number:
  // +-3-7 is the sign + and the range -3 to 7. Without a dash both texts are the same, and 12
  // becomes 12 to 12.
  const size_t dash = rest.size() > 1 ? rest.find('-', 1) : std::string_view::npos;
  if (dash != std::string_view::npos) {
    low_text = rest.substr(0, dash);
    high_text = rest.substr(dash + 1);
  } else if (!rest.empty() && rest[0] == '*') {
    result.low = 1;
    result.high = highest;
    return result;
  }
  const std::optional<int64_t> low = ReadNumber(low_text);
  const std::optional<int64_t> high = ReadNumber(high_text);
  if (!low || !high) {
    result.valid = false;
    result.bad_text = std::string(!low ? low_text : high_text);
    return result;
  }
  result.low = *low;
  result.high = *high;
  return result;
}

}  // namespace ks
