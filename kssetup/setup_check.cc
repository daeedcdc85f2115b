/*
 * Loads a setup, runs a row of checks over it and turns the outcome into an exit code. The host
 * side comes first, because the configuration it yields holds the directories that are put before
 * the archiver and protocol commands. The checks share one Problems object, which prints a finding
 * as soon as it is made and remembers that there was one. A finding does not end the run; later
 * checks go on with what is known, so one run can tell several faults.
 */
#include "kssetup/setup_check.h"

#include <optional>
#include <vector>

#include "common/doorfiles/setup_file.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_generation.h"
#include "common/host/host_load.h"
#include "common/platform/directory.h"
#include "common/platform/process.h"
#include "common/util/failure.h"
#include "kssetup/access_lint.h"
#include "kssetup/display_files.h"
#include "kssetup/setup_fields.h"

namespace ks {

namespace {

// Prints findings in the order the checks run and keeps just a flag, which is never cleared. It
// holds a reference, so the stream must outlive it.
class Problems {
 public:
  explicit Problems(std::ostream& out) : out_(out) {}
  void Add(const std::string& field, const std::string& text) {
    out_ << field << ": " << text << "\n";
    found_ = true;
  }
  bool found() const { return found_; }

 private:
  std::ostream& out_;
  bool found_ = false;
};

// For reading only: nothing inside is escaped, so a path shows its backslashes single, unlike the
// values that `show` prints.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Both separators count, since a setup may hold DOS names or native ones. An empty path has no
// last character to look at and gives false.
bool EndsInSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// The directory part of a file name, with its separator ("" for none).
std::string DirectoryOf(const std::string& file) {
  // Looks for the last separator of either kind: "C:\LOG\KS.LOG" gives "C:\LOG\", and "KS.LOG"
  // gives "".
  const size_t cut = file.find_last_of("\\/");
  return cut == std::string::npos ? "" : file.substr(0, cut + 1);
}

// Whether `path` maps to a native name; tells the problem when it does not.
bool Maps(const platform::DriveMap& drives, const std::string& field, const std::string& path,
          Problems* problems) {
  if (platform::ToNative(drives, path).error == 0) return true;
  problems->Add(field, Quoted(path) + " is on drive " + path.substr(0, 1) +
                           ":, which KOVASEND_DRIVES does not map to a directory");
  // The problem is already told; false lets the caller skip its test for existence, so one
  // unmapped drive does not give two lines.
  return false;
}

// Leaves at the first fault, so a field gets one line at most from here: empty, then no separator,
// then an unmapped drive, then a missing directory.
void CheckDirectory(const platform::DriveMap& drives, const std::string& field,
                    const std::string& dir, Problems* problems) {
  if (dir.empty()) {
    problems->Add(field, "is empty; the door would use its current directory");
    return;
  }
  if (!EndsInSeparator(dir)) {
    problems->Add(field, Quoted(dir) +
                             " does not end in \"\\\" or \"/\"; the door joins file "
                             "names to it as written");
    return;
  }
  // Maps must stand on the left: it reports an unmapped drive itself, and the directory is then
  // not looked up.
  if (Maps(drives, field, dir, problems) && !platform::DirectoryExists(drives, dir))
    problems->Add(field, "the directory " + Quoted(dir) + " does not exist");
}

void CheckFile(const platform::DriveMap& drives, const std::string& field, const std::string& file,
               Problems* problems) {
  // An empty name means that no file is set, which is no problem for these fields, unlike the
  // directories above.
  if (file.empty()) return;
  if (Maps(drives, field, file, problems) && !platform::RegularFileExists(drives, file))
    problems->Add(field, "the file " + Quoted(file) + " does not exist");
}

void CheckPaths(const platform::DriveMap& drives, const SetupRec& setup, Problems* problems) {
  const std::pair<const char*, StrField> dirs[] = {
      {"DoorPath", SetupRec::DoorPath},
      {"TempPath", SetupRec::TempPath},
      {"MenuPath", SetupRec::MenuPath},
      {"LocalUploadPath", SetupRec::LocalUploadPath},
      {"LocalDownloadPath", SetupRec::LocalDownloadPath},
      {"ScanPath", SetupRec::ScanPath},
  };
  for (const auto& [name, field] : dirs) CheckDirectory(drives, name, setup.Get(field), problems);
  // Only the directory of the log has to be there; a missing log file itself is not told. A bare
  // name has no directory part, so nothing further is looked up for it.
  const std::string log = setup.Get(SetupRec::LogFile);
  if (log.empty()) {
    problems->Add("LogFile", "is empty; the activity log would have no name");
  } else if (Maps(drives, "LogFile", log, problems) && !DirectoryOf(log).empty() &&
             !platform::DirectoryExists(drives, DirectoryOf(log))) {
    problems->Add("LogFile", "the directory " + Quoted(DirectoryOf(log)) + " does not exist");
  }
  CheckFile(drives, "NewFilesList", setup.Get(SetupRec::NewFilesList), problems);
  for (int i = 1; i <= 5; ++i)
    CheckFile(drives, "ReaderFile." + std::to_string(i), setup.Get(SetupRec::ReaderFile(i)),
              problems);
}

void CheckDisplayFiles(const platform::DriveMap& drives, const SetupRec& setup,
                       Problems* problems) {
  const std::string menus = setup.Get(SetupRec::MenuPath);
  // Without this return, a missing menu directory would also be told as a full list of missing
  // display files.
  if (!platform::DirectoryExists(drives, menus)) return;  // told with the paths
  std::string missing;
  // The missing names are gathered into one line, so several lost files still make a single
  // problem.
  for (const std::string& name : DisplayFileNames()) {
    if (!platform::RegularFileExists(drives, menus + name)) missing += " " + name;
  }
  if (!missing.empty())
    problems->Add("MenuPath", "the door's display files are missing:" + missing +
                                  " (kssetup init --force installs them)");
}

// Checks the program of one command line, not its arguments. With the prefix "C:\ARC\" and the
// command "PKZIP.EXE -a %F", the program looked for is "C:\ARC\PKZIP.EXE".
void CheckProgram(const platform::DriveMap& drives, const std::string& field,
                  const std::string& prefix, const std::string& command,
                  const std::string& search_path, Problems* problems) {
  if (command.empty()) {
    problems->Add(field, "is empty in a slot in use");
    return;
  }
  const std::string line = prefix + command;
  // With no blank in the line, find gives npos and substr takes the line whole.
  const std::string program = line.substr(0, line.find(' '));
  const platform::ResolvedProgram found = platform::ResolveProgram(drives, program, search_path);
  if (found.error == 0) return;
  // Tested on the joined name: a prefix such as "C:\ARC\" makes even a short command a path, so
  // its message does not speak of PATH.
  const bool bare = program.find_first_of("/\\:") == std::string::npos;
  // DOS error 5 is "access denied", told here as a program that is not executable; other errors
  // count as not found.
  if (found.error == 5) {
    problems->Add(field, "the program " + Quoted(program) + " is not executable");
  } else if (bare) {
    problems->Add(field, "the program " + Quoted(program) + " is not found on PATH");
  } else {
    problems->Add(field, "the program " + Quoted(program) + " is not found");
  }
}

void CheckSlots(const platform::DriveMap& drives, const SetupRec& setup,
                const std::optional<HostConfigRec>& host, const std::string& search_path,
                Problems* problems) {
  // Without a host configuration the prefixes are empty and the commands are looked up as they
  // stand in the setup.
  const std::string archiver_path = host ? host->Get(HostConfigRec::ArchiverPath) : "";
  const std::string protocol_path = host ? host->Get(HostConfigRec::ProtocolPath) : "";
  for (int s = 1; s <= SetupRec::kSlots; ++s) {
    const std::string slot = std::to_string(s);
    const ArchiverRec archiver = setup.Archiver(s);
    // A key of 0 marks a slot that is not in use; its command lines are not looked at, so an empty
    // one there is no problem.
    if (archiver.Get(ArchiverRec::Key) != 0) {
      CheckProgram(drives, "Archiver." + slot + ".Pack", archiver_path,
                   archiver.Get(ArchiverRec::PackCommand), search_path, problems);
      CheckProgram(drives, "Archiver." + slot + ".Unpack", archiver_path,
                   archiver.Get(ArchiverRec::UnpackCommand), search_path, problems);
    }
    const ProtocolRec protocol = setup.Protocol(s);
    if (protocol.Get(ProtocolRec::Key) != 0) {
      CheckProgram(drives, "Protocol." + slot + ".Send", protocol_path,
                   protocol.Get(ProtocolRec::SendCommand), search_path, problems);
      CheckProgram(drives, "Protocol." + slot + ".Receive", protocol_path,
                   protocol.Get(ProtocolRec::ReceiveCommand), search_path, problems);
    }
  }
}

void CheckAccessConditions(const SetupRec& setup, Problems* problems) {
  // Goes by the kind in the field table instead of naming the fields, so a field added there as
  // kAccess is checked here with no further change.
  for (const SetupField& field : SetupFields()) {
    if (field.kind != SetupFieldKind::kAccess) continue;
    const std::string condition = setup.Get(StrField{field.offset, field.width});
    const std::string problem = AccessConditionProblem(condition);
    if (!problem.empty()) problems->Add(field.name, Quoted(condition) + " holds " + problem);
  }
}

// The host side; the host's configuration when RENEGADE.DAT could be read.
std::optional<HostConfigRec> CheckHost(const platform::DriveMap& drives, const SetupRec& setup,
                                       std::ostream& out, Problems* problems) {
  const std::string renegade_path = setup.Get(SetupRec::RenegadePath);
  if (renegade_path.empty()) {
    problems->Add("RenegadePath", "is empty; it names the directory of the BBS's RENEGADE.DAT");
    return std::nullopt;
  }
  if (!Maps(drives, "RenegadePath", renegade_path, problems)) return std::nullopt;
  HostConfigLoad host;
  try {
    // Failure comes back in two ways: a file that cannot be read throws DosFailure, while one that
    // is read but not accepted, such as one of 10000 bytes, returns with its problem text set.
    // Both must be handled before the configuration is used.
    host = LoadHostConfig(drives, renegade_path);
  } catch (const DosFailure& failure) {
    problems->Add("RenegadePath", "RENEGADE.DAT cannot be read in " + Quoted(renegade_path) +
                                      " (DOS error " + std::to_string(failure.number()) + ")");
    return std::nullopt;
  }
  if (!host.problem.empty()) {
    problems->Add("RenegadePath", host.problem);
    return std::nullopt;
  }
  // Written straight to the output and not through Problems, since naming the generation must not
  // turn the exit code to 1.
  out << "Host generation " << host.config.profile().name;
  if (!host.version_text.empty()) out << " (version " << host.version_text << ")";
  out << "\n";
  const std::string data_path = host.config.Get(HostConfigRec::DataPath);
  // From here on the configuration is returned even after a problem: the archiver and protocol
  // directories in it are still good for the slot checks when the data directory is not.
  if (!Maps(drives, "DataPath", data_path, problems)) return host.config;
  if (!platform::DirectoryExists(drives, data_path)) {
    problems->Add("DataPath", "the BBS's data directory " + Quoted(data_path) + " does not exist");
    return host.config;
  }
  for (const char* name : {"USERS.DAT", "MBASES.DAT"}) {
    if (!platform::RegularFileExists(drives, data_path + name))
      problems->Add("DataPath", std::string(name) + " is missing from " + Quoted(data_path));
  }
  const std::string problem = CheckHostFileSizes(drives, host.config, kEveryNodeFile, 0);
  if (!problem.empty()) problems->Add("DataPath", problem);
  return host.config;
}

}  // namespace

int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out,
               const std::string& search_path) {
  SetupRec setup;
  // With no record to look at, no check is run, and the caller can tell this from a setup with
  // problems by the exit code.
  if (int error = LoadSetup(drives, setup_file, &setup)) {
    out << setup_file << ": cannot be read (DOS error " << error << ")\n";
    return kCheckUnreadableSetup;
  }
  Problems problems(out);
  const std::optional<HostConfigRec> host = CheckHost(drives, setup, out, &problems);
  CheckPaths(drives, setup, &problems);
  CheckDisplayFiles(drives, setup, &problems);
  CheckSlots(drives, setup, host, search_path, &problems);
  CheckAccessConditions(setup, &problems);
  return problems.found() ? kCheckFoundProblems : kCheckPassed;
}

int CheckSetup(const platform::DriveMap& drives, const std::string& setup_file, std::ostream& out) {
  return CheckSetup(drives, setup_file, out, platform::GetSetting("PATH"));
}

}  // namespace ks
