// KSMAINT's command line: options in any order and any case, each a word.
//
//   NUKE=<days>   remove door users who have not entered the door for <days>
//   PACKDUPES     cut DUPES.KS to MaxDupes records
//   PACKSCAN      drop records of bases that are gone from every <n>.SCN
//
// Whatever the order, the work is done as NUKE, PACKDUPES, PACKSCAN. A word
// that is none of these, or no word at all, asks for the syntax screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ks {

// The most days NUKE takes: 24855 days are the most seconds a 32-bit
// signed count holds. A day count of 0 or above this removes nobody.
inline constexpr int64_t kMaxNukeDays = 24855;

struct MaintOptions {
  bool nuke = false;      // NUKE= with a number after it
  int64_t nuke_days = 0;  // that number, as given (held to +-1e12)
  bool pack_dupes = false;
  bool pack_scan = false;

  // Whether NUKE may remove anyone: a day count of 1 to kMaxNukeDays.
  bool NukeDaysValid() const { return nuke_days >= 1 && nuke_days <= kMaxNukeDays; }
};

// The options of `words` (the command line without the program name), or
// none when the syntax screen is to be shown. NUKE= followed by text that is
// not a number (an optional sign and decimal digits) is ignored; of several
// NUKE= words with numbers the last counts.
std::optional<MaintOptions> ParseMaintOptions(const std::vector<std::string>& words);

}  // namespace ks
