/*
 * Turns a setup record into lines of text and such lines back into changes to a record. Text is
 * first split into assignments by ParseSetupText, which knows nothing of fields; ApplyAssignments
 * then looks up the names and checks the values. Both gather problems and carry on, so one run can
 * report several bad lines.
 */
#include "kssetup/setup_text.h"

#include "kssetup/setup_fields.h"

namespace ks {

namespace {

// The carriage return is dropped only at the end, which lets lines ending in CR LF read like those
// ending in LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string Where(const SetupAssignment& assignment) {
  return assignment.line == 0 ? "" : "line " + std::to_string(assignment.line) + ": ";
}

}  // namespace

std::string ShowSetupText(const SetupRec& setup) {
  std::string text;
  for (const SetupField& field : SetupFields()) {
    text += field.name + " = " + ShowSetupValue(setup, field) + "\n";
  }
  return text;
}

bool ParseAssignment(std::string_view text, SetupAssignment* assignment) {
  // Splits at the first "=", so a value may contain more of them: TearLine="a=b" keeps "a=b"
  // whole.
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  assignment->name = std::string(Trim(text.substr(0, equals)));
  assignment->value = std::string(Trim(text.substr(equals + 1)));
  return !assignment->name.empty();
}

std::vector<SetupAssignment> ParseSetupText(std::string_view text,
                                            std::vector<std::string>* problems) {
  std::vector<SetupAssignment> assignments;
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and "#" lines are skipped, so the numbers match what an editor shows.
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    SetupAssignment assignment;
    assignment.line = line_number;
    if (ParseAssignment(line, &assignment)) {
      assignments.push_back(std::move(assignment));
    } else {
      problems->push_back("line " + std::to_string(line_number) + ": not of the form Name = value");
    }
  }
  return assignments;
}

std::vector<std::string> ApplyAssignments(SetupRec* setup,
                                          const std::vector<SetupAssignment>& assignments) {
  std::vector<std::string> problems;
  // Assignments go into a copy, and later ones see the effect of earlier ones; the caller's record
  // is replaced only after the last has passed.
  SetupRec changed = *setup;
  for (const SetupAssignment& assignment : assignments) {
    const SetupField* field = FindSetupField(assignment.name);
    if (field == nullptr) {
      problems.push_back(Where(assignment) + assignment.name +
                         ": no such field (kssetup show lists them)");
      continue;
    }
    // Comes before the limits are checked, so an out-of-range value the record already holds is
    // accepted back unchanged. It also spares bytes that do not show in the text, which storing
    // the value again could alter.
    if (ShowSetupValue(changed, *field) == assignment.value) continue;
    const std::string problem = SetSetupValue(&changed, *field, assignment.value);
    if (!problem.empty()) problems.push_back(Where(assignment) + problem);
  }
  if (problems.empty()) *setup = changed;
  return problems;
}

}  // namespace ks
