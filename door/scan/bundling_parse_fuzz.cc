// Feeds arbitrary command lines of the bundling prompt to its parser, token
// by token, typed and from a macro, with the area and count arguments read
// as the prompt reads them.
//
// Input: one byte for the number of areas the scan offers, then the line.
//
// The parser must take any line and keep its promises: an area argument is
// every area or one from 1 to the number of areas, a count is made of
// digits only, M is a macro only when typed, and a token that starts with
// "A" is always the A command (the prompt upper-cases what is typed).
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/scan/bundling_parse.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

namespace {

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void CheckArea(std::string_view text, uint32_t areas) {
  const auto argument = ks::ParseAreaArgument(text, areas);
  if (argument && !argument->every) Require(argument->area >= 1 && argument->area <= areas);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = ks::fuzz::InputBytes(data, size);
  if (input.empty()) return 0;
  const uint32_t areas = static_cast<uint8_t>(input[0]);
  std::string_view line = input.substr(1);
  while (!line.empty()) {
    const size_t blank = line.find(' ');
    const std::string_view token = line.substr(0, blank);
    line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
    if (token.empty()) continue;
    for (bool typed : {true, false}) {
      const ks::BundlingCommand command = ks::ParseBundlingToken(token, typed);
      if (command.verb == ks::BundlingVerb::kMacro) Require(typed);
      if (token[0] == 'A') {
        Require(command.verb == ks::BundlingVerb::kToAll ||
                command.verb == ks::BundlingVerb::kUnrecognizable);
      }
      CheckArea(command.argument, areas);
      if (command.verb == ks::BundlingVerb::kLastN || command.verb == ks::BundlingVerb::kFirstN) {
        const auto count = ks::ParseCount(command.count);
        Require(!count || AllDigits(command.count));
      }
    }
    CheckArea(token, areas);
    if (ks::ParseCount(token)) Require(AllDigits(token));
  }
  return 0;
}
