// Start-up of the door: the command line, SETUP.KS, the host records and
// DOOR.SYS, in the order the BBS relies on, and the fatal-error screen.
//
// Command line: "KOVASEND.EXE <user#> <DOOR.SYS path> [option(s)]". The
// DOOR.SYS path is used unchanged: "DOOR.SYS" is appended with no separator.
// Options (case-insensitive, exactly two characters): /D or -D sets
// AutoDownload, /U or -U AutoUpload; anything else is ignored.
#pragma once

#include <string>
#include <string_view>

#include "door/session/session.h"

namespace ks {

// The exit code of a door that refuses to start because the host's files
// are of no generation it knows or disagree with each other.
inline constexpr int kHostRefusedExitCode = 252;

// Runs the start-up steps up to and including the reading of DOOR.SYS.
// Start-up failures end the program through FatalError or an unrecoverable
// failure.
void StartDoor(Session& session);

// The directory SETUP.KS is read from: KOVASEND (with a trailing backslash
// added) when set, else the current directory when SETUP.KS is there, else the
// program's own directory.
std::string SetupDirectory(const platform::DriveMap& drives, const std::string& kovasend,
                           const std::string& program_dir);

// The start-up steps after DOOR.SYS: the terminal layer with the caller's
// names and emulation, the line and status line, the handlers, the node
// record, the node's work directory and the activity log.
void OpenSession(Session& session);

// Takes the /D and /U options from the arguments after the second.
void TakeOptions(Session& session);

// Shows the fatal-error screen on the local screen and ends the program with
// `code`.
[[noreturn]] void FatalError(Session& session, std::string_view message, int code);

}  // namespace ks
