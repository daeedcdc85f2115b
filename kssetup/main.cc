// KSSETUP: the sysop's tool for the door's SETUP.KS.
//
//   kssetup init DIR [--bbs PATH] [--force]   a first setup in DIR
//   kssetup show [FILE]                       every field as Name = value
//   kssetup set FILE Name=value ...           changes fields
//   kssetup apply FILE TEXT                   applies the lines of show
//   kssetup check FILE                        checks the setup and the BBS
//   kssetup --help                            tells the commands
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/doorfiles/setup_file.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "kssetup/display_files.h"
#include "kssetup/setup_check.h"
#include "kssetup/setup_commands.h"
#include "kssetup/setup_init.h"

namespace {

constexpr const char* kUsage =
    "Usage: kssetup init DIR [--bbs PATH] [--force]\n"
    "                 write a first SETUP.KS in DIR, with the door's directories\n"
    "                 under DIR and its display files in DIR/menus; PATH is the\n"
    "                 directory of the BBS's RENEGADE.DAT. An existing SETUP.KS\n"
    "                 is replaced only with --force.\n"
    "       kssetup show [FILE]\n"
    "                 print every field as Name = value (FILE: SETUP.KS)\n"
    "       kssetup set FILE Name=value ...\n"
    "                 change fields; strings are quoted: MenuPath='\"/srv/ks/menus/\"'\n"
    "       kssetup apply FILE TEXT\n"
    "                 apply the lines of a text that show printed (TEXT - reads\n"
    "                 them from the standard input)\n"
    "       kssetup check FILE\n"
    "                 check a SETUP.KS and the BBS it names; 0 when all is well\n"
    "       kssetup --help\n"
    "                 show this text\n"
    "A bad value is refused with the field's name and limit, and the file is left\n"
    "as it was; every write goes to a temporary file renamed into place.\n"
    "DOS drive letters in the files map to directories through KOVASEND_DRIVES.\n";

// The arguments after "init" may come in any order. The first one that is neither empty nor begins
// with "-" becomes the directory. A second such argument, an unknown option, an empty argument or
// a --bbs with nothing after it ends in the usage text and exit code 2, before InitSetup is
// called.
int Init(int argc, char** argv) {
  ks::InitOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--force") {
      options.force = true;
    } else if (argument == "--bbs" && i + 1 < argc) {
      // The next argument is taken as it stands, even with a leading dash: in "init /srv/ks --bbs
      // --force" the path becomes "--force" and force stays off.
      options.bbs = argv[++i];
    } else if (options.dir.empty() && !argument.empty() && argument[0] != '-') {
      options.dir = argument;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (options.dir.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  options.display_dir = ks::ShippedDisplayDir();
  return ks::InitSetup(ks::platform::DriveMap::FromEnvironment(), options, std::cout);
}

// Reads the whole text before the setup is touched, so a text that cannot be read ends with 2 and
// leaves the setup alone.
int Apply(const std::string& setup_file, const std::string& text_file) {
  const auto drives = ks::platform::DriveMap::FromEnvironment();
  std::string text;
  if (text_file == "-") {
    // Stream buffer iterators keep blanks and line ends, which reading with >> would skip; the
    // lines must stay apart for the parser.
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (int error = ks::platform::ReadWholeFile(drives, text_file, &text)) {
    std::cerr << text_file << ": cannot be read (DOS error " << error << ")\n";
    return 2;
  }
  return ks::ApplyCommand(drives, setup_file, text, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const auto drives = ks::platform::DriveMap::FromEnvironment();
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "init") return Init(argc, argv);
  // FILE may be left out only here; "set", "apply" and "check" name it outright, so a forgotten
  // argument cannot land on the default file.
  if (command == "show" && argc <= 3) {
    return ks::ShowCommand(drives, argc == 3 ? argv[2] : ks::SetupFileName(""), std::cout,
                           std::cerr);
  }
  // Needs at least one assignment after FILE; "set FILE" alone gets the usage text.
  if (command == "set" && argc >= 4) {
    return ks::SetCommand(drives, argv[2], std::vector<std::string>(argv + 3, argv + argc),
                          std::cerr);
  }
  if (command == "apply" && argc == 4) return Apply(argv[2], argv[3]);
  if (command == "check" && argc == 3) return ks::CheckSetup(drives, argv[2], std::cout);
  // An unknown command, no command and a wrong number of arguments all fall through to here. The
  // text goes to the error stream with 2, while --help prints it to the output with 0.
  std::cerr << kUsage;
  return 2;
}
