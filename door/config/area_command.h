// The command line of the area selection screen, read and split into items.
//
// An item is an optional "+" (select) or "-" (deselect), without which it
// toggles, and then an area number, a range "a-b", or "*" for every area.
// A range whose upper end is below its lower one names no area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/terminal/terminal.h"

namespace ks {

// Reads the command: keys one at a time, upper-cased; only letters, digits,
// "[]<>-*+?" and the blank are taken, with backspace and Enter. While the
// line is empty "<", ">", "?", "Q", "[" and "]" are commands by themselves.
// The line ends at Enter or after 78 characters. Returns it without blanks
// at either end.
std::string ReadAreaCommand(Terminal& terminal);

// The items of a command, split at runs of blanks.
std::vector<std::string> SplitAreaItems(std::string_view command);

struct AreaItem {
  char operation = 'T';  // '+', '-' or 'T' (toggle)
  int64_t low = 0;
  int64_t high = 0;
  // False when an end is not a number; `bad_text` is then that end (the
  // lower one when both are bad), for the "Invalid area number" line.
  bool valid = true;
  std::string bad_text;
};

// One item against the highest area number.
AreaItem ParseAreaItem(std::string_view item, int64_t highest);

}  // namespace ks
