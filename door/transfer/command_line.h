// The command line of an archiver or protocol entry.
//
// The host's directory prefix (ArchiverPath or ProtocolPath) and the entry's
// command are joined by plain concatenation, and the macros are replaced:
//   %A  the caller's connection rate (LineSpeed; 0 in a local session)
//   %B  the line rate of DOOR.SYS line 2, kept in a local session
//   %C  HostNodeRec MacroCText        %E  HostNodeRec MacroEText
//   %D  the operation's first file    %F  its second file    %I  its third
//   %M  RenegadePath                  %N  the node number    %P  the COM port
// Upper case only; any other "%" pair stays as it is. The line is read once
// from left to right and an inserted value is never scanned again, so a file
// name holding "%N" reaches the program unchanged.
//
// The values of %D, %F, %I and %M are DOS names (or native ones) and go into
// the line as native names (ToNative). One with a directory part that is
// relative is made absolute, because the program starts in the node's work
// directory and not in the door's; one without a directory part ("*.*") is
// left as written.
//
// Besides the text (shown and logged, cut at 255 characters), the line is
// kept as the words the program is run with: the template is split at its
// blanks and a macro value never splits, so a file name with blanks is one
// argument. A word that holds the value of %D or %F names one file and is
// never wildcard-expanded; a word that comes out empty is dropped, as the
// blanks around it would be on DOS. The words keep the whole values even when
// the text is cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"
#include "common/platform/process.h"

namespace ks {

// The values of the macros that do not depend on the operation.
struct MacroValues {
  int32_t line_speed = 0;      // %A: LineSpeed of the terminal state
  int32_t door_sys_speed = 0;  // %B: DOOR.SYS line 2
  std::string node_text_c;     // %C: HostNodeRec MacroCText
  std::string node_text_e;     // %E: HostNodeRec MacroEText
  std::string renegade_path;   // %M: SetupRec RenegadePath (a DOS name)
  int node_number = 0;         // %N
  int com_port = 0;            // %P
};

// The file arguments of one operation (DOS names; empty when unused).
struct FileArguments {
  std::string first;   // %D
  std::string second;  // %F
  std::string third;   // %I
};

struct CommandLine {
  std::string text;                          // as shown and logged
  std::vector<platform::CommandWord> words;  // as run
  int error = 0;  // 0, or the DOS error of a name that has no native form
};

CommandLine BuildCommandLine(const platform::DriveMap& drives, std::string_view prefix,
                             std::string_view command, const MacroValues& values,
                             const FileArguments& files);

// A line typed or configured as it is, without macros (the sysop's shell):
// split at blanks, every word open to wildcard expansion.
CommandLine PlainCommandLine(std::string_view text);

}  // namespace ks
