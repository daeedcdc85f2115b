/*
 * Builds a starting setup record in memory and puts it on disk together with the directories and
 * display files it relies on. DefaultSetup phrases the defaults as name and value texts and sends
 * them through ApplyAssignments, so they meet the same checks as text a sysop types. InitSetup
 * settles its refusals before it writes anything, then makes the directories, copies the display
 * files and saves the setup file last. A first run that stops midway therefore leaves no setup
 * file behind and can be repeated without --force.
 */
#include "kssetup/setup_init.h"

#include <vector>

#include "common/doorfiles/setup_file.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "kssetup/display_files.h"
#include "kssetup/setup_fields.h"
#include "kssetup/setup_save.h"
#include "kssetup/setup_text.h"

namespace ks {

namespace {

// Taken relative to the door's directory. DefaultSetup spells the same four names in its path
// fields, so the two places must change together.
constexpr const char* kSubdirectories[] = {"temp/", "menus/", "local/", "scan/"};

// A directory as the record keeps it: with its separator at the end.
std::string WithSeparator(std::string dir) {
  // An empty path stays empty; adding a separator would turn it into "/", the root.
  if (dir.empty()) return dir;
  if (dir.back() == '/' || dir.back() == '\\') return dir;
  // A backslash anywhere, or a colon as the second character, marks a DOS path: "C:" becomes
  // "C:\", while "/srv/bbs" becomes "/srv/bbs/".
  const bool dos = dir.find('\\') != std::string::npos || (dir.size() >= 2 && dir[1] == ':');
  return dir + (dos ? "\\" : "/");
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The prefix brings its own closing dot, so "Archiver.1." yields "Archiver.1.Key". The flag only
// selects which pair of field names the two commands go under.
void Slot(std::vector<SetupAssignment>* a, const std::string& prefix, const char* key,
          const char* name, const char* pack, const char* unpack, bool archiver) {
  a->push_back({prefix + "Key", Quoted(key)});
  a->push_back({prefix + "Name", Quoted(name)});
  a->push_back({prefix + (archiver ? "Pack" : "Send"), Quoted(pack)});
  a->push_back({prefix + (archiver ? "Unpack" : "Receive"), Quoted(unpack)});
  a->push_back({prefix + "SuccessCode", "0"});
}

}  // namespace

// ApplyAssignments stores everything or nothing, so when *problems comes back filled the returned
// record holds none of these defaults and must not be saved. Earlier contents of *problems are
// replaced, not added to.
SetupRec DefaultSetup(const std::string& dir, const std::string& bbs,
                      std::vector<std::string>* problems) {
  std::vector<SetupAssignment> a = {
      {"RenegadePath", Quoted(WithSeparator(bbs))},
      {"DoorPath", Quoted(dir)},
      {"TempPath", Quoted(dir + "temp/")},
      {"MenuPath", Quoted(dir + "menus/")},
      {"LogFile", Quoted(dir + "KOVASEND.LOG")},
      {"LocalUploadPath", Quoted(dir + "local/")},
      {"LocalDownloadPath", Quoted(dir + "local/")},
      {"ScanPath", Quoted(dir + "scan/")},
      {"MainExpertPrompt", Quoted("|03Kovasend |08(|15?|08=|07Menu|08)|03: |15")},
      {"ConfigExpertPrompt", Quoted("|03Configuration |08(|15?|08=|07Menu|08)|03: |15")},
      {"MainPrompt", Quoted("|07Your selection, %FN: |15")},
      {"ConfigPrompt", Quoted("|07Your selection, %FN: |15")},
      {"TearLine", Quoted("Kovasend")},
      {"PacketId", Quoted("KOVASEND")},
      {"ReadAnyPrivateAcs", Quoted("s255")},
      {"ForcedAreaExemptAcs", Quoted("s255")},
      {"EmailAnyNameAcs", Quoted("s255")},
      {"NetmailAnyNameAcs", Quoted("s255")},
      {"InactivityMinutes", "10"},
      {"TimeoutAction", "1"},
      {"AllowHangup", "1"},
      {"AreaConfigMode", "1"},
      {"MaxFileRequests", "5"},
      {"MaxPasswordTries", "3"},
      {"SwapMode", "2"},
      {"MaxDupes", "1000"},
      {"ExtDescLines", "9"},
  };
  for (int k = 0; k < 7; ++k) a.push_back({"LogCategory." + std::to_string(k), "1"});
  // Crash, attaches, file requests and the like cost the sysop; they are his.
  for (int k = 0; k < 10; ++k) a.push_back({"NetmailAcs." + std::to_string(k), Quoted("s255")});
  // With -o unzip overwrites without asking; a question would wait for an answer nobody may be
  // there to give.
  Slot(&a, "Archiver.1.", "Z", "Info-ZIP", "zip -j -q %F %I", "unzip -j -o -qq %F", true);
  // Packing is most of what a caller waits for on a download; the fastest
  // level packs several times as fast for a somewhat larger packet.
  Slot(&a, "Archiver.2.", "F", "Info-ZIP, fast", "zip -1 -j -q %F %I", "unzip -j -o -qq %F", true);
  Slot(&a, "Protocol.1.", "Z", "ZMODEM (lrzsz)", "sz %D", "rz", false);
  Slot(&a, "Protocol.2.", "Y", "YMODEM (lrzsz)", "sb %D", "rb", false);
  // XMODEM does not transmit a file name, so rx needs one as an argument, while rz and rb learn it
  // from the sender.
  Slot(&a, "Protocol.3.", "X", "XMODEM (lrzsz)", "sx %D", "rx %D", false);
  SetupRec setup;
  *problems = ApplyAssignments(&setup, a);
  return setup;
}

int InitSetup(const platform::DriveMap& drives, const InitOptions& options, std::ostream& out) {
  if (options.dir.empty()) {
    out << "kssetup init: no directory given\n";
    return 1;
  }
  std::string dir = WithSeparator(options.dir);
  // The two parts are joined with nothing between them, so the current directory has to come with
  // its separator at the end.
  if (dir.front() != '/') dir = platform::CurrentDirectory() + dir;
  const std::string setup_file = SetupFileName(dir);
  if (!options.force && platform::RegularFileExists(drives, setup_file)) {
    out << setup_file << " exists; kssetup init replaces it only with --force\n";
    return 1;
  }
  std::vector<std::string> problems;
  const SetupRec setup = DefaultSetup(dir, options.bbs, &problems);
  // Comes ahead of the first MakeDirectory, so a path too long for its field leaves the disk
  // untouched.
  if (!problems.empty()) {
    for (const std::string& problem : problems) out << "kssetup init: " << problem << "\n";
    out << "Nothing was written; choose a shorter directory.\n";
    return 1;
  }
  if (options.display_dir.empty()) {
    out << "kssetup init: the door's display files are not found (looked in "
        << "share/kovasend beside the program)\n";
    return 1;
  }
  if (!platform::DirectoryExists(drives, dir)) platform::MakeDirectory(drives, dir);
  for (const char* sub : kSubdirectories) {
    if (!platform::DirectoryExists(drives, dir + sub)) {
      if (int error = platform::MakeDirectory(drives, dir + sub)) {
        out << dir << sub << ": cannot be made (DOS error " << error << ")\n";
        return 1;
      }
    }
  }
  // Read back from the record, so the files go exactly where the saved setup will point.
  const std::string menus = setup.Get(SetupRec::MenuPath);
  for (const std::string& name : DisplayFileNames()) {
    // Decided file by file: a repeated run adds what is absent and keeps what is there.
    if (!options.force && platform::RegularFileExists(drives, menus + name)) continue;
    std::string contents;
    int error = platform::ReadWholeFile(drives, options.display_dir + name, &contents);
    if (error == 0) error = ReplaceFile(drives, menus + name, contents);
    // A failed read of the shipped file and a failed write end up here alike; the message names
    // the destination in both cases.
    if (error != 0) {
      out << menus << name << ": cannot be installed (DOS error " << error << ")\n";
      return 1;
    }
  }
  if (int error = SaveSetup(drives, setup_file, setup)) {
    out << setup_file << ": cannot be written (DOS error " << error << ")\n";
    return 1;
  }
  out << "Wrote " << setup_file << "\n";
  // A missing BBS directory is only a reminder, and the run still counts as done.
  if (options.bbs.empty())
    out << "RenegadePath is empty: set it with kssetup set " << setup_file
        << " RenegadePath=\"/path/to/bbs/\"\n";
  out << "Next: kssetup check " << setup_file << "\n";
  return 0;
}

}  // namespace ks
