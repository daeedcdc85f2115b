// The terminal state: one instance, owned by the Terminal, read and set by
// name by the modules that talk to the caller.
#pragma once

#include <cstdint>
#include <string>

namespace ks {

enum class TerminalEmulation : uint8_t {
  kNone = 0,    // plain text
  kAnsi = 1,    // ANSI X3.64 escape sequences
  kAvatar = 2,  // AVATAR/0 codes
};

// Every printable ASCII character (32 to 126): what line input accepts by
// default.
inline std::string PrintableAscii() {
  std::string text;
  for (char c = 32; c < 127; ++c) text += c;
  return text;
}

struct TerminalState {
  TerminalEmulation Emulation = TerminalEmulation::kNone;
  int ComPort = 0;         // from DOOR.SYS; 0 is a local caller
  int32_t LineSpeed = 0;   // bits per second; 0 is a local caller (no line)
  uint8_t NodeNumber = 0;  // from DOOR.SYS; the one place the node number is kept
  // The caller's time; counted down with the clock by the key wait.
  int32_t SecondsLeft = 0;
  uint16_t IdleLimit = 0;    // keyboard inactivity limit in seconds; 0 = none
  uint32_t IdleSeconds = 0;  // seconds since the last key
  // Foreground in bits 0-3, background in bits 4-6, blink in bit 7.
  uint8_t CurrentColor = 7;
  std::string AllowedChars = PrintableAscii();  // what line input accepts
  std::string PresetInput;                      // the next line input starts from it (then cleared)
  // When not 0, line input echoes it instead of what was typed.
  char EchoChar = 0;
  int StatusRow = 0;       // row of the local status line; 0 = none
  bool LineAlive = false;  // set by OpenLine, cleared when the carrier is lost
};

}  // namespace ks
