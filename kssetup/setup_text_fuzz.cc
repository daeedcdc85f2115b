// Feeds arbitrary text to `kssetup apply`'s reader, as a sysop's kept setup
// text.
//
// The reader must take any bytes and keep its promises: a text with a
// problem changes no byte of the record; a text without one leaves a record
// whose own text applies to it without a change and rebuilds it in a fresh
// record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kssetup/setup_text.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = ks::fuzz::InputBytes(data, size);
  std::vector<std::string> problems;
  const auto assignments = ks::ParseSetupText(text, &problems);
  ks::SetupRec setup;
  const ks::SetupRec before = setup;
  const auto apply_problems = ks::ApplyAssignments(&setup, assignments);
  if (!apply_problems.empty()) {
    Require(setup.view() == before.view());
    return 0;
  }
  const std::string shown = ks::ShowSetupText(setup);
  std::vector<std::string> shown_problems;
  const auto again = ks::ParseSetupText(shown, &shown_problems);
  Require(shown_problems.empty());
  ks::SetupRec same = setup;
  Require(ks::ApplyAssignments(&same, again).empty());
  Require(same.view() == setup.view());
  ks::SetupRec fresh;
  Require(ks::ApplyAssignments(&fresh, again).empty());
  Require(ks::ShowSetupText(fresh) == shown);
  return 0;
}
