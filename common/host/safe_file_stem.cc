/*
 * Checks a stem in three steps, cheapest first: its length, then its bytes against a list of
 * allowed ones, then the whole name against the DOS devices; one failed step refuses it.
 */
#include "common/host/safe_file_stem.h"

#include <string>

namespace ks {

namespace {

bool SafeCharacter(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool DeviceName(std::string_view stem) {
  std::string upper(stem);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CLOCK$") {
    return true;
  }
  // The length test comes first so that upper[3] exists; it also lets COM10 through, while COM0
  // falls outside the digit range.
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

bool IsSafeFileStem(std::string_view stem) {
  if (stem.empty() || stem.size() > 8) return false;
  for (char c : stem)
    if (!SafeCharacter(static_cast<unsigned char>(c))) return false;
  return !DeviceName(stem);
}

}  // namespace ks
