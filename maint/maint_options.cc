/*
 * Turns the command words into MaintOptions. Each word is upper-cased and matched whole, except
 * NUKE=, whose tail goes through NumberOf; one unknown word discards the whole result, whatever
 * came before it.
 */
#include "maint/maint_options.h"

#include <string_view>

#include "common/util/text.h"

namespace ks {

namespace {

constexpr std::string_view kNukePrefix = "NUKE=";
constexpr int64_t kNumberLimit = 1000000000000;  // far past any day count

// An optional sign and at least one decimal digit, nothing else.
std::optional<int64_t> NumberOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Digits past the limit are still checked but no longer added, so a long run cannot overflow:
    // twenty nines stop growing at 9999999999999 and are then held to 1000000000000.
    if (value < kNumberLimit) value = value * 10 + (c - '0');
  }
  if (value > kNumberLimit) value = kNumberLimit;
  return negative ? -value : value;
}

}  // namespace

std::optional<MaintOptions> ParseMaintOptions(const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  MaintOptions options;
  for (const std::string& word : words) {
    const std::string upper = UpperCase(word);
    if (upper == "PACKDUPES") {
      options.pack_dupes = true;
    } else if (upper == "PACKSCAN") {
      options.pack_scan = true;
    } else if (std::string_view(upper).starts_with(kNukePrefix)) {
      // A tail that is no number changes nothing, so a count read from an earlier word stands.
      if (auto days = NumberOf(std::string_view(upper).substr(kNukePrefix.size()))) {
        options.nuke = true;
        options.nuke_days = *days;
      }
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace ks
