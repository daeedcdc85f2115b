/*
 * Builds the control bytes for colours, clears and cursor moves as strings; nothing is sent here
 * and no state is kept. Each function picks its form by the caller's emulation, and the ANSI ones
 * share one helper for the escape prefix. A plain caller gets an empty string for everything but
 * the screen clear, so callers must expect an empty result.
 */
#include "door/terminal/output.h"

namespace ks {

namespace {

constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr char kEsc = 27;
constexpr char kAvatarLead = 22;  // control-V

// Empty parameters are allowed and leave the terminal's defaults in force, as in the bare "H" that
// homes the cursor.
std::string Csi(const std::string& parameters, char final_byte) {
  return std::string(1, kEsc) + "[" + parameters + final_byte;
}

}  // namespace

// The mask keeps the index inside the table; a bright colour such as 12 is looked up as 4 and
// gives 1, its brightness being left to the caller.
int AnsiColorOf(int pc_color) { return kAnsiOfPc[pc_color & 7]; }

// The table is its own inverse: it swaps 1 with 4 and 3 with 6.
int PcColorOfAnsi(int ansi_color) { return kAnsiOfPc[ansi_color & 7]; }

std::string ColorCode(TerminalEmulation emulation, uint8_t attribute) {
  bool blink = (attribute & 0x80) != 0;
  switch (emulation) {
    case TerminalEmulation::kAnsi: {
      // Starts with a reset, because bold or blink from the previous colour would otherwise stay
      // on. Attribute 0x1C becomes "0;1;31;44": bold for bit 3, foreground 4 as ANSI 1, background
      // 1 as ANSI 4.
      std::string parameters = "0;";
      if (attribute & 0x08) parameters += "1;";
      if (blink) parameters += "5;";
      parameters += std::to_string(30 + AnsiColorOf(attribute & 7)) + ";" +
                    std::to_string(40 + AnsiColorOf((attribute >> 4) & 7));
      return Csi(parameters, 'm');
    }
    case TerminalEmulation::kAvatar: {
      // The attribute byte carries seven bits only, so blink follows as a code of its own.
      std::string code{kAvatarLead, 1, static_cast<char>(attribute & 0x7F)};
      // The braces matter: they make a string of these two bytes, while parentheses would make 22
      // copies of the second.
      if (blink) code += std::string{kAvatarLead, 2};
      return code;
    }
    case TerminalEmulation::kNone:
      break;
  }
  return "";
}

std::string ClearScreenCode(TerminalEmulation emulation) {
  // Erasing the display does not move the cursor in ANSI, so a home sequence follows.
  if (emulation == TerminalEmulation::kAnsi) return Csi("2", 'J') + Csi("", 'H');
  return "\f";
}

std::string ClearToEolCode(TerminalEmulation emulation) {
  switch (emulation) {
    case TerminalEmulation::kAnsi:
      return Csi("", 'K');
    case TerminalEmulation::kAvatar:
      return std::string{kAvatarLead, 7};
    case TerminalEmulation::kNone:
      break;
  }
  return "";
}

std::string GotoCode(TerminalEmulation emulation, int column, int row) {
  switch (emulation) {
    case TerminalEmulation::kAnsi:
      // The row goes first on the wire although the column is the first argument: column 10, row 5
      // gives "5;10".
      return Csi(std::to_string(row) + ";" + std::to_string(column), 'H');
    case TerminalEmulation::kAvatar:
      return std::string{kAvatarLead, 8, static_cast<char>(row), static_cast<char>(column)};
    case TerminalEmulation::kNone:
      break;
  }
  return "";
}

std::string MoveCode(TerminalEmulation emulation, int steps, CursorDirection direction) {
  // Must come before the ANSI case, since terminals take a count of 0 as 1 and would move one
  // step.
  if (steps <= 0) return "";
  switch (emulation) {
    case TerminalEmulation::kAnsi: {
      char final_byte = 'A';
      switch (direction) {
        case CursorDirection::kUp:
          final_byte = 'A';
          break;
        case CursorDirection::kDown:
          final_byte = 'B';
          break;
        case CursorDirection::kRight:
          final_byte = 'C';
          break;
        case CursorDirection::kLeft:
          final_byte = 'D';
          break;
      }
      return Csi(std::to_string(steps), final_byte);
    }
    case TerminalEmulation::kAvatar: {
      char command = 3;
      switch (direction) {
        case CursorDirection::kUp:
          command = 3;
          break;
        case CursorDirection::kDown:
          command = 4;
          break;
        case CursorDirection::kLeft:
          command = 5;
          break;
        case CursorDirection::kRight:
          command = 6;
          break;
      }
      std::string code;
      // AVATAR moves carry no count, so the code is repeated: two steps left are 22 5 22 5.
      for (int i = 0; i < steps; ++i) code += std::string{kAvatarLead, command};
      return code;
    }
    case TerminalEmulation::kNone:
      break;
  }
  return "";
}

}  // namespace ks
