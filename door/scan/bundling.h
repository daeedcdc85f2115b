// The bundling prompt: after the scan table is shown, the caller reshapes
// his packet with commands (bundling_parse.h) and his three stored macros.
// Each command changes the Mode of one area or of every area and, where it
// decides what is chosen, has the area chosen again (Reevaluate).
#pragma once

#include <string_view>

#include "door/scan/bundling_parse.h"
#include "door/scan/scan_table.h"
#include "door/session/session.h"

namespace ks {

// The characters the prompt takes (typed letters are upper-cased).
inline constexpr std::string_view kBundlingChars = "!0123456789-+*?ABDEFKLMNOPQRUabdefklmnpqru ";

class Bundling {
 public:
  Bundling(Session& session, ScanTable& table) : session_(session), table_(table) {}

  // Prompts for command lines until an empty line, a line of only "Q", or
  // "!". False when the caller chose Q (abort the download), else true.
  bool BundlingPrompt();

  // Carries out a command line (logged first); `interactive` for a typed
  // line, false for a macro's text. A typed line that changed something
  // ends with the new total.
  void ProcessCommands(std::string_view text, bool interactive);

  // Carries out one token.
  void ExecuteCommand(std::string_view token, bool interactive);

  // The new total of chosen messages and the limits it reached.
  void ShowNewTotal();

  // Whether "!" was given: no further command is read.
  bool stopped() const { return stop_; }
  bool changed() const { return changed_; }

 private:
  // Applies a per-area command to the area or areas `argument` names.
  void ApplyToAreas(BundlingVerb verb, std::string_view argument);
  void ApplyToArea(BundlingVerb verb, uint32_t area);
  // a L n and a B n.
  void ApplyCount(BundlingVerb verb, std::string_view argument, std::string_view count);
  void RunMacro(std::string_view number);

  Session& session_;
  ScanTable& table_;
  bool stop_ = false;
  bool changed_ = false;
};

// One prompt over `table` (Bundling::BundlingPrompt).
bool BundlingPrompt(Session& session, ScanTable& table);

}  // namespace ks
