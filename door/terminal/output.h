// The bytes that reach the caller's terminal for colour, cursor and clear
// operations, by emulation.
//
// ANSI callers get ANSI X3.64 sequences: SGR for colours (bold for
// foregrounds 8-15, blink for bit 7), CUP for positions, CUU/CUD/CUF/CUB for
// moves, ED 2 and EL for clears. AVATAR callers get AVATAR/0 codes:
// control-V control-A with the attribute (and control-V control-B when it
// blinks), control-V control-H with row and column, the one-step moves
// control-V 3 to 6, control-V control-G and a form feed for clears. Plain
// callers get a form feed for a clear and nothing else: no escape byte ever.
#pragma once

#include <cstdint>
#include <string>

#include "door/terminal/terminal_state.h"

namespace ks {

enum class CursorDirection : char { kUp = 'U', kDown = 'D', kLeft = 'L', kRight = 'R' };

// The ANSI colour number (0-7) of a PC colour (0-7) and back: the two
// palettes order red and blue the other way round.
int AnsiColorOf(int pc_color);
int PcColorOfAnsi(int ansi_color);

std::string ColorCode(TerminalEmulation emulation, uint8_t attribute);
std::string ClearScreenCode(TerminalEmulation emulation);
std::string ClearToEolCode(TerminalEmulation emulation);
// Column and row from 1.
std::string GotoCode(TerminalEmulation emulation, int column, int row);
// `steps` cursor steps (none when it is not positive).
std::string MoveCode(TerminalEmulation emulation, int steps, CursorDirection direction);

}  // namespace ks
