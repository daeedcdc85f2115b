// SETCONV: the one-shot conversion of the setup files of the first layout
// (SETUP.KS, ARCHIVER.KS, PROTOCOL.KS) into the SETUP.KS of the second.
//
// The program shows its banner, checks that the three files exist, asks the
// sysop to confirm, and converts. Every input is read and checked before any
// file is renamed, created or deleted, so an error leaves the old files as
// they were; only a failure to write the new SETUP.KS comes after the rename,
// and then the old setup is renamed back. Exit codes: 0 converted or
// declined, 1 an error (its line says which).
#pragma once

#include <string_view>

#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"
#include "setconv/key_source.h"

namespace ks {

// Runs the program on the files in `directory` (a DOS directory ending in a
// backslash, joined by plain concatenation; empty: the current directory).
// Returns the exit code.
int RunSetconv(LocalScreen& screen, KeySource& keys, const platform::DriveMap& drives,
               std::string_view directory);

}  // namespace ks
