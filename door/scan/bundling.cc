/*
 * Lets the caller adjust the scan table by typed commands before the mail is gathered.
 * BundlingPrompt reads lines until one is empty, is "Q" or contains a stop command;
 * ProcessCommands splits each into tokens, and ExecuteCommand parses and dispatches them. Commands
 * on areas change mode bits or limits in the table, and Reevaluate follows where the choice of
 * messages is affected. Two flags link the steps: stop_ ends both the line and the prompt, and
 * changed_ asks for a new total after the line.
 */
#include "door/scan/bundling.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/util/text.h"
#include "door/scan/scan_access.h"
#include "door/scan/scan_rows.h"
#include "door/scan/scan_select.h"
#include "door/scan/scan_view.h"

namespace ks {
namespace {

constexpr std::string_view kPromptText =
    "|09Please enter your |11Kovasend |09bundling command(s)|11 R |09to Relist Scan "
    "Table,\r\n|11Q |09to abort, |11? |09Command list, |11D |09etailed Help, or |11[ENTER] "
    "|09to gather ALL NEW mail.\r\n|01: |15";

// The longest command line, whatever the input routine allows.
constexpr size_t kMaxCommandLine = 80;

// Whether the verb is refused for a forced area.
bool RefusedWhenForced(BundlingVerb verb) {
  // ApplyToArea asks this before it touches an entry. The count verbs take the path through
  // ApplyCount, which tests for forced areas itself.
  switch (verb) {
    case BundlingVerb::kSkip:
    case BundlingVerb::kPersonal:
    case BundlingVerb::kToAll:
    case BundlingVerb::kKeyword:
    case BundlingVerb::kFilter:
    case BundlingVerb::kLastN:
    case BundlingVerb::kFirstN:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returns false only when the line is exactly "Q". An empty line and a stop command both return
// true, so the caller goes on with the table as it stands.
bool Bundling::BundlingPrompt() {
  Terminal& terminal = *session_.terminal;
  stop_ = false;
  std::string line;
  do {
    terminal.WritePiped(kPromptText);
    terminal.ResumeIdle();
    // The terminal state is shared, so the allowed characters are put back after the input;
    // otherwise later prompts would accept only the bundling characters. The inactivity limit runs
    // only while waiting for the line, not while commands are carried out.
    std::string allowed = terminal.state().AllowedChars;
    terminal.state().AllowedChars = std::string(kBundlingChars);
    line = terminal.InputLine(200, true);
    terminal.state().AllowedChars = allowed;
    terminal.SuspendIdle();
    terminal.SetForeground(9);
    terminal.WriteLines("");
    if (line.size() > kMaxCommandLine) line.resize(kMaxCommandLine);
    if (!line.empty() && line != "Q") ProcessCommands(line, true);
  } while (!line.empty() && line != "Q" && !stop_);
  return line != "Q";
}

// A macro comes back in here for its own text. It leaves stop_ alone, so a stop inside a macro
// also ends the line that called it, and a change made by the macro leaves changed_ set for that
// outer line.
void Bundling::ProcessCommands(std::string_view text, bool interactive) {
  changed_ = false;
  session_.Log(':', " Processing bundling command(s) \"" + std::string(text) + "\"");
  std::string rest = TrimLeading(text, ' ');
  if (rest.find(' ') == std::string::npos) {
    ExecuteCommand(rest, interactive);
  } else {
    // The added blank ends the last token too, so find always succeeds: "A  B" becomes "A  B " and
    // yields "A", then "B". Without it the last search would give npos, blank + 1 would wrap to 0,
    // and rest would never get shorter. Trimming after each token keeps double blanks from
    // producing empty ones.
    rest = TrimTrailing(rest, ' ') + " ";
    while (!rest.empty() && !stop_) {
      size_t blank = rest.find(' ');
      std::string token = rest.substr(0, blank);
      rest = TrimLeading(std::string_view(rest).substr(blank + 1), ' ');
      ExecuteCommand(token, interactive);
    }
  }
  // Shown once per typed line, after all its tokens; macro text is run as not interactive and
  // leaves the total to the line that called it.
  if (changed_ && interactive) ShowNewTotal();
}

void Bundling::ExecuteCommand(std::string_view token, bool interactive) {
  Terminal& terminal = *session_.terminal;
  BundlingCommand command = ParseBundlingToken(token, interactive);
  // A bad token costs a second's pause but does not end the line; the tokens after it are still
  // carried out.
  if (command.verb == BundlingVerb::kUnrecognizable) {
    terminal.SetForeground(12);
    terminal.WriteLines("Unrecognizable command: \"" + std::string(token) + "\".");
    session_.clock.SleepMs(1000);
    return;
  }
  if (command.marks_changed) changed_ = true;
  std::string menu_path = session_.setup.Get(SetupRec::MenuPath);
  switch (command.verb) {
    case BundlingVerb::kIgnored:
    case BundlingVerb::kUnrecognizable:
      break;
    case BundlingVerb::kStop:
      stop_ = true;
      break;
    case BundlingVerb::kRelist:
      RelistScanTable(session_, table_);
      break;
    case BundlingVerb::kShortHelp:
      terminal.ShowFile(menu_path + "KS_SHORT.HLP", false);
      break;
    case BundlingVerb::kDetailedHelp:
      terminal.ShowFile(menu_path + "KS_BUNDL.HLP", false);
      break;
    case BundlingVerb::kMacro:
      RunMacro(command.argument);
      break;
    case BundlingVerb::kLastN:
    case BundlingVerb::kFirstN:
      ApplyCount(command.verb, command.argument, command.count);
      break;
    default:
      ApplyToAreas(command.verb, command.argument);
      break;
  }
}

// An argument that does not parse as an area is dropped without a message. Area numbers start at
// 1, and the last one is AreaCount itself.
void Bundling::ApplyToAreas(BundlingVerb verb, std::string_view argument) {
  std::optional<AreaArgument> named = ParseAreaArgument(argument, table_.AreaCount());
  if (!named) return;
  if (!named->every) {
    ApplyToArea(verb, named->area);
    return;
  }
  for (uint32_t area = 1; area <= table_.AreaCount(); ++area) ApplyToArea(verb, area);
}

// Cases that break go on to Reevaluate, since they alter which messages are chosen. Those that
// return only set or clear a bit that leaves the area's own count as it is: ShowNewTotal passes
// over skipped areas by itself.
void Bundling::ApplyToArea(BundlingVerb verb, uint32_t area) {
  if (RefusedWhenForced(verb) && AreaForced(session_, area)) return;
  ScanAreaEntry& entry = table_.Entry(area);
  auto set = [&](uint16_t bit) { entry.Mode |= bit; };
  // The complement is computed as int and cut back to 16 bits: for bit 0x0004 the mask is 0xFFFB,
  // which keeps the other bits.
  auto clear = [&](uint16_t bit) { entry.Mode &= static_cast<uint16_t>(~bit); };
  switch (verb) {
    case BundlingVerb::kEverything:
      if (!entry.Has(kInScan)) return;
      // Replaces the whole mode instead of adding a bit, so filters and marks outside
      // kEverythingMode are dropped. Areas that are not in the scan were turned away above.
      entry.Mode = kEverythingMode;
      break;
    case BundlingVerb::kSkip:
      set(kSkipped);
      return;
    case BundlingVerb::kUnskip:
      clear(kSkipped);
      return;
    case BundlingVerb::kNoUpdate:
      clear(kUpdateLastRead);
      return;
    case BundlingVerb::kUpdate:
      set(kUpdateLastRead);
      return;
    case BundlingVerb::kPersonal:
      set(kPersonalOnly);
      break;
    case BundlingVerb::kToAll:
      set(kToAllOnly);
      break;
    case BundlingVerb::kKeyword:
      set(kKeywordMode);
      break;
    case BundlingVerb::kFilter:
      set(kFilterOut);
      break;
    case BundlingVerb::kMarkN:
      set(kMarkN);
      break;
    case BundlingVerb::kUnmarkN:
      clear(kMarkN);
      break;
    default:
      return;
  }
  Reevaluate(table_, area);
}

void Bundling::ApplyCount(BundlingVerb verb, std::string_view argument, std::string_view count) {
  std::optional<AreaArgument> named = ParseAreaArgument(argument, table_.AreaCount());
  std::optional<uint32_t> n = ParseCount(count);
  // Both parts must parse before anything is touched, and only then is the line marked as having
  // changed something.
  if (!named || !n) return;
  changed_ = true;
  // One loop serves both forms: a single area 5 runs from 5 to 5, "every" from 1 to AreaCount.
  uint32_t first = named->every ? 1 : named->area;
  uint32_t last = named->every ? table_.AreaCount() : named->area;
  for (uint32_t area = first; area <= last; ++area) {
    if (AreaForced(session_, area)) continue;
    ScanAreaEntry& entry = table_.Entry(area);
    // Capped at what the area holds: a count of 50 in an area of 12 messages is stored as 12.
    uint32_t limit = std::min(*n, entry.TotalCount);
    if (verb == BundlingVerb::kLastN) {
      entry.Mode |= kLastN;
      entry.LastLimit = limit;
    } else {
      entry.Mode |= kFirstN;
      entry.FirstLimit = limit;
    }
    Reevaluate(table_, area);
  }
}

void Bundling::RunMacro(std::string_view number) {
  if (number == "1" || number == "2" || number == "3") {
    // The test above lets through just one digit from 1 to 3, so "2" gives 2.
    int m = number[0] - '0';
    ProcessCommands(session_.users.user().Get(DoorUserRec::Macro(m)), false);
    return;
  }
  Terminal& terminal = *session_.terminal;
  terminal.SetForeground(12);
  terminal.WriteLines("Unrecognized bundling command: \"M" + std::string(number) + "\"");
}

// Adds up the areas that are in the scan and not skipped, then sets the limit flags afresh, so a
// flag from an earlier total is cleared once the selection shrinks. A limit of 0 means none, and
// reaching a limit already counts as a hit: with 100 allowed, 100 messages set the flag and 99 do
// not.
void Bundling::ShowNewTotal() {
  Terminal& terminal = *session_.terminal;
  terminal.WriteLines("");
  const ScanLimits& limits = table_.limits();
  uint32_t sum = 0;
  bool area_hit = false;
  for (uint32_t area = 1; area <= table_.AreaCount(); ++area) {
    const ScanAreaEntry& entry = table_.Entry(area);
    if (!entry.Has(kInScan) || entry.Has(kSkipped)) continue;
    sum += entry.DownloadCount;
    if (limits.MaxAreaMessages != 0 &&
        int64_t{entry.DownloadCount} >= int64_t{limits.MaxAreaMessages})
      area_hit = true;
  }
  table_.AreaLimitHit = area_hit;
  table_.PacketLimitHit =
      limits.MaxPacketMessages != 0 && int64_t{sum} >= int64_t{limits.MaxPacketMessages};
  table_.UserLimitHit = limits.MessageLimit != 0 && int64_t{sum} >= int64_t{limits.MessageLimit};
  // LimitLinesText is given only the table, so the flags must be stored there first.
  terminal.WritePiped(LimitLinesText(table_));
  terminal.WritePiped("|03New total of |11" + std::to_string(sum) + "|03 message(s).\r\n\r\n");
  session_.Log(':', " New total of " + std::to_string(sum) + " messages");
}

// The Bundling object lasts for this one prompt; what the caller chose remains in the table.
bool BundlingPrompt(Session& session, ScanTable& table) {
  return Bundling(session, table).BundlingPrompt();
}

}  // namespace ks
