// SETUP.KS as text: the lines `kssetup show` prints and `set` and `apply`
// read back.
//
// A line is `Name = value` (setup_fields.h has the names and value texts).
// Reading, blank lines and lines starting with "#" are passed over, and
// blanks around the name and the value are dropped. Every assignment is
// checked before any is made: one bad line leaves the record as it was. A
// field whose value already reads as given is left alone, so a record's own
// text applied to it changes no byte, not even an unnamed one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/doorfiles/setup_rec.h"

namespace ks {

// Every field, one line each, in the record's order.
std::string ShowSetupText(const SetupRec& setup);

struct SetupAssignment {
  std::string name;
  std::string value;
  int line = 0;  // its line in a text, 0 for a command-line argument
};

// Splits "Name=value" (blanks around either are dropped). False when there
// is no "=" or no name.
bool ParseAssignment(std::string_view text, SetupAssignment* assignment);

// The assignments of a text, or the problems of its lines that are not one.
std::vector<SetupAssignment> ParseSetupText(std::string_view text,
                                            std::vector<std::string>* problems);

// Makes the assignments in order. Returns the problems, each naming the
// field (and the line when it came from a text); when there is any, `setup`
// is left unchanged.
std::vector<std::string> ApplyAssignments(SetupRec* setup,
                                          const std::vector<SetupAssignment>& assignments);

}  // namespace ks
