// Running the sysop's external programs (archivers, protocols, the shell).
//
// A program is run without a shell, from an argument vector, so that no file
// name can turn into a command:
//   - The first word is the program. A name holding "/" or "\" (or a drive
//     "X:") is a path, converted with ToNative and used as it is; a relative
//     one is taken from the door's current directory. A bare name is looked
//     up in the absolute directories of PATH only: never in the current
//     directory nor in the directory the program starts in, which holds what
//     the caller uploaded.
//   - Every later word is one argument, blanks and all. A word that may be
//     expanded and holds "*" or "?" and a directory part
//     ("/srv/ks/temp/1/*.*") becomes the matching regular files, sorted, by
//     the DOS wildcard rules (directory.h), as DOS programs expand their own
//     wildcards; when nothing matches it is passed as written. A word without
//     a directory part ("*.*") is always passed as written, for programs such
//     as unzip that match archive members themselves.
//   - The program starts in the given working directory with standard input,
//     output and error on descriptors the caller chooses (-1: /dev/null). It
//     inherits the environment and no other open descriptor, with every
//     signal at its default and none blocked. The door's own current
//     directory never changes.
//   - While it runs, the door ignores SIGINT and SIGQUIT, so that a Ctrl-C at
//     the console stops the program and not the door.
// Start errors are DOS numbers, taken from the child's own errno (a
// close-on-exec pipe carries it back): 2 not found, 3 the path or working
// directory not found, 5 no permission, 8 not enough memory, 10 the argument
// list too long, 11 not an executable. The exit code is the program's own,
// 0 to 255, or 256 + the signal number when a signal ended it, so it never
// equals a one-byte success code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks::platform {

// One word of a command line.
struct CommandWord {
  std::string text;
  // False for a word that names one file (a file argument of the door's own),
  // whose "*" or "?" are part of the name.
  bool expand = true;
};

// The words of `line`, split at blanks; a run of blanks is one break.
std::vector<CommandWord> SplitCommandLine(std::string_view line);

// The arguments one word stands for (see above).
std::vector<std::string> ExpandWord(const DriveMap& drives, const CommandWord& word);

// Descriptors for the program's standard input, output and error; -1 is
// /dev/null. The door keeps its own; the program gets copies.
struct ProcessIo {
  int input = -1;
  int output = -1;
  int error = -1;
};

struct ProcessOptions {
  std::string working_directory;  // DOS or native; empty: the door's own
  ProcessIo io;
  // The size in bytes that a file written by the program (and by the
  // programs it starts) may reach; 0: no limit beyond the door's own. Set
  // as RLIMIT_FSIZE in the child before exec. A write past it ends the
  // program with SIGXFSZ (exit code 256 + 25, which no success code
  // equals): the program stops at once rather than report the failed write
  // in its own way, which for some is a question on the console that no
  // one answers.
  uint64_t file_size_limit = 0;
};

struct ProcessResult {
  int start_error = 0;  // 0: the program was started and has ended
  int exit_code = 0;    // 0..255, 256 + signal; 0 when it did not start
};

// The native file a program word names, or the DOS error that it cannot be
// run from (2 not found, 3 path not found, 5 not executable). `search_path` is
// a PATH value; only its absolute directories are searched.
struct ResolvedProgram {
  std::string path;
  int error = 0;
};
ResolvedProgram ResolveProgram(const DriveMap& drives, std::string_view name,
                               std::string_view search_path);

// Runs words[0] with the arguments of the other words and waits for it to
// end. No words, or an empty first word, is error 2.
ProcessResult RunProcess(const DriveMap& drives, const std::vector<CommandWord>& words,
                         const ProcessOptions& options);

}  // namespace ks::platform
