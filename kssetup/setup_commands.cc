/*
 * Carries out the three commands on a record loaded into memory. Setting and applying differ just
 * in how they parse their input; both then pass the assignments and the parse problems to Change.
 * That function saves once, after all the assignments have been accepted, so the file takes the
 * whole set of changes or none of them.
 */
#include "kssetup/setup_commands.h"

#include "common/doorfiles/setup_file.h"
#include "kssetup/setup_save.h"
#include "kssetup/setup_text.h"

namespace ks {

namespace {

bool Load(const platform::DriveMap& drives, std::string_view setup_file, SetupRec* setup,
          std::ostream& err) {
  if (int error = LoadSetup(drives, setup_file, setup)) {
    err << setup_file << ": cannot be read (DOS error " << error << ")\n";
    return false;
  }
  return true;
}

int Change(const platform::DriveMap& drives, std::string_view setup_file,
           const std::vector<SetupAssignment>& assignments, std::vector<std::string> problems,
           std::ostream& err) {
  SetupRec setup;
  if (!Load(drives, setup_file, &setup, err)) return 2;
  const SetupRec before = setup;
  // A parse problem keeps the assignments from being tried at all, so errors of form are told
  // first and bad values only in a run where the form is right.
  if (problems.empty()) problems = ApplyAssignments(&setup, assignments);
  if (!problems.empty()) {
    for (const std::string& problem : problems) err << problem << "\n";
    err << setup_file << " is unchanged.\n";
    return 1;
  }
  // When the new values equal the old ones, the file is not written again and the command still
  // ends with 0.
  if (setup.view() == before.view()) return 0;
  if (int error = SaveSetup(drives, setup_file, setup)) {
    err << setup_file << ": cannot be written (DOS error " << error << "); it is unchanged.\n";
    return 2;
  }
  return 0;
}

}  // namespace

int ShowCommand(const platform::DriveMap& drives, std::string_view setup_file, std::ostream& out,
                std::ostream& err) {
  SetupRec setup;
  if (!Load(drives, setup_file, &setup, err)) return 2;
  out << ShowSetupText(setup);
  return 0;
}

int SetCommand(const platform::DriveMap& drives, std::string_view setup_file,
               const std::vector<std::string>& assignments, std::ostream& err) {
  std::vector<SetupAssignment> parsed;
  std::vector<std::string> problems;
  for (const std::string& argument : assignments) {
    SetupAssignment assignment;
    if (ParseAssignment(argument, &assignment)) {
      parsed.push_back(std::move(assignment));
    } else {
      // Goes on after a bad argument, so that one run tells them all.
      problems.push_back(argument + ": not of the form Name=value");
    }
  }
  return Change(drives, setup_file, parsed, std::move(problems), err);
}

int ApplyCommand(const platform::DriveMap& drives, std::string_view setup_file,
                 std::string_view text, std::ostream& err) {
  std::vector<std::string> problems;
  const std::vector<SetupAssignment> parsed = ParseSetupText(text, &problems);
  return Change(drives, setup_file, parsed, std::move(problems), err);
}

}  // namespace ks
