// Ending the program from anywhere.
//
// Every end of the door (normal end, logoff, lost carrier, time limit,
// inactivity, password limit, fatal start-up error) unwinds to the program's
// main through ProgramEnd, where the shut-down handler runs once. An
// unrecoverable failure unwinds the same way as a DosFailure.
#pragma once

namespace ks {

struct ProgramEnd {
  int exit_code = 0;
};

[[noreturn]] inline void EndProgram(int exit_code) { throw ProgramEnd{exit_code}; }

}  // namespace ks
