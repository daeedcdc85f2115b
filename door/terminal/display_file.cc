/*
 * Picks the display file that suits the caller's emulation and plays it on the terminal. ShowFile
 * settles the name, reads the file block by block and hands each block to one DisplayInterpreter,
 * which writes runs of plain bytes and turns the codes between them into Terminal calls. The
 * interpreter's colour, bold and saved cursor last from block to block; an unfinished code does
 * not. Pipe and scheme colours go straight to the terminal and leave the interpreter's own colour
 * alone, so a later SGR sequence builds on the last SGR or AVATAR colour.
 */
#include "door/terminal/display_file.h"

#include <cstring>
#include <vector>

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/pipe_code.h"
#include "common/util/text.h"
#include "door/terminal/output.h"

namespace ks {

namespace {

constexpr size_t kBlockSize = 4096;
constexpr char kEsc = 27;
constexpr char kAvatarLead = 22;  // control-V
constexpr char kRepeat = 25;      // control-Y
// A parameter text is a string of at most 255 characters; more is dropped.
constexpr size_t kMaxParameter = 255;
// Numbers of a sequence are read up to this value; larger ones are not
// positions, moves or renditions anyone can mean.
constexpr int kNumberCeiling = 9999;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of a whole text (an optional sign, then digits), capped
// at the ceiling; false when it is not a number.
bool ReadNumber(std::string_view text, int* value) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  // An empty text or a lone sign is refused. The value is written only on success, so a caller's
  // default survives a failure.
  if (i == text.size()) return false;
  int result = 0;
  for (; i < text.size(); ++i) {
    if (!Digit(text[i])) return false;
    // Capping after each digit keeps the intermediate at or below 9999 * 10 + 9 = 99999, so
    // thousands of digits cannot overflow an int.
    result = std::min(result * 10 + (text[i] - '0'), kNumberCeiling);
  }
  *value = negative ? -result : result;
  return true;
}

int NumberOr(std::string_view text, int fallback) {
  int value = 0;
  return ReadNumber(text, &value) ? value : fallback;
}

// Empty parts are kept: "x;36;;99" gives "x", "36", "" and "99", and an empty text gives one empty
// part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string ChooseDisplayFile(const platform::DriveMap& drives, std::string_view name,
                              TerminalEmulation emulation, const std::function<int(int)>& random) {
  std::vector<std::string> extensions;
  if (emulation == TerminalEmulation::kAvatar) extensions.push_back(".AVT");
  if (emulation == TerminalEmulation::kAnsi) extensions.push_back(".ANS");
  extensions.push_back(".ASC");
  std::string chosen;
  for (const std::string& extension : extensions) {
    std::string candidate = std::string(name) + extension;
    if (platform::RegularFileExists(drives, candidate)) {
      chosen = candidate;
      break;
    }
  }
  // Without a base file the variants are not looked for: NAME.AN1 alone is not shown.
  if (chosen.empty()) return chosen;
  // The base file and every variant that exists, drawn from at once: the
  // same chances as drawing 0 to 10 until an existing one comes up, and no
  // draw can go on for ever.
  std::vector<std::string> candidates{chosen};
  for (char digit = '0'; digit <= '9'; ++digit) {
    std::string variant = chosen;
    variant.back() = digit;
    if (platform::RegularFileExists(drives, variant)) candidates.push_back(variant);
  }
  int count = static_cast<int>(candidates.size());
  // One candidate needs no draw, and a terminal without a random source gets the base file, as
  // does an answer out of range.
  int pick = count > 1 && random ? random(count) : 0;
  if (pick < 0 || pick >= count) pick = 0;
  return candidates[static_cast<size_t>(pick)];
}

void Terminal::ShowFile(std::string_view name, bool by_emulation) {
  static const platform::DriveMap kNoDrives;
  // The empty map stands in when no records are set; it is static so that the reference can be
  // bound to it on every call.
  const platform::DriveMap& drives = records_.drives ? *records_.drives : kNoDrives;
  std::string file_name;
  if (!by_emulation) {
    if (platform::RegularFileExists(drives, name)) file_name = name;
  } else {
    file_name = ChooseDisplayFile(drives, name, state_.Emulation, random_);
  }
  if (file_name.empty()) return;
  platform::File file;
  int error = file.Open(drives, file_name, platform::OpenMode::kRead);
  if (error == 2 || error == 3) return;  // gone since it was found
  CheckDos(error);

  // Read before the status line is hidden, so that it comes back only for a session that had one.
  bool had_status_line = state_.StatusRow != 0;
  DisplayInterpreter interpreter(*this);
  HideStatusLine();
  std::vector<char> block(kBlockSize);
  for (uint64_t offset = 0;;) {
    size_t got = 0;
    CheckDos(file.ReadAt(offset, block.data(), block.size(), &got));
    if (got == 0) break;
    interpreter.Interpret(std::string_view(block.data(), got));
    offset += got;
  }
  if (had_status_line) ShowStatusLine(kScreenRows);
}

// Sets the terminal to the colour the fields start with, so a file does not inherit the colour in
// force before it.
DisplayInterpreter::DisplayInterpreter(Terminal& terminal) : terminal_(terminal) {
  terminal_.SetColor(7);
}

// run_start is the first byte not yet written. Plain bytes only advance i; each code first flushes
// the run before it, so that text goes out in its own colour and place. In "ab|12c", "ab" is
// written, the foreground becomes 12, and the last flush writes "c".
void DisplayInterpreter::Interpret(std::string_view block) {
  size_t run_start = 0;
  auto flush = [&](size_t end) {
    if (end > run_start) terminal_.WriteText(block.substr(run_start, end - run_start));
  };
  for (size_t i = 0; i < block.size();) {
    // A code needs its least number of bytes within this block; a shorter one falls through to the
    // plain branch and its lead byte is written as text.
    size_t remaining = block.size() - i;
    char c = block[i];
    size_t next = i;
    if (int n = PipeColorCode(block, i); n >= 0) {
      flush(i);
      if (n <= 15) {
        terminal_.SetForeground(n);
      } else if (n <= 23) {
        terminal_.SetBackground(n - 16);
      }
      next = i + 3;
    } else if (c == kEsc && remaining >= 3 && block[i + 1] == '[') {
      flush(i);
      next = AnsiSequence(block, i + 2);
    } else if (c == '^' && remaining >= 2 && Digit(block[i + 1])) {
      flush(i);
      terminal_.SetColor(terminal_.SchemeColor(block[i + 1] - '0'));
      next = i + 2;
    } else if (c == '%' && remaining >= 3) {
      flush(i);
      // The return value is the number of bytes used; the loop moves on only if it is at least 1.
      next = i + terminal_.WriteInfoCode(block.substr(i));
    } else if (c == kAvatarLead && remaining >= 2) {
      flush(i);
      next = AvatarCommand(block, i);
    } else if (c == kRepeat && remaining >= 3) {
      flush(i);
      // Read unsigned, so that 255 means 255 repeats and not -1. A count of 0 writes nothing but
      // still uses up the three bytes.
      size_t count = static_cast<unsigned char>(block[i + 2]);
      if (count > 0) terminal_.WriteText(std::string(count, block[i + 1]));
      next = i + 3;
    } else if (c == '\f') {
      flush(i);
      terminal_.ClearScreen();
      next = i + 1;
    } else {
      ++i;
      continue;
    }
    i = next;
    run_start = i;
  }
  flush(block.size());
}

// `start` is the byte after "ESC [". Returns the index after the command letter, from which
// Interpret goes on.
size_t DisplayInterpreter::AnsiSequence(std::string_view block, size_t start) {
  static const char kCommands[] = "ABCDFHJKMSU";
  std::string parameters;
  for (size_t i = start; i < block.size(); ++i) {
    char command = UpperChar(block[i]);
    // strchr also matches the zero that ends kCommands, so a zero byte in the file has to be ruled
    // out separately.
    if (std::strchr(kCommands, command) != nullptr && command != '\0') {
      AnsiCommand(command, parameters);
      return i + 1;
    }
    // Surplus characters are dropped but the scan goes on, so the command letter is still found
    // and the surplus does not appear as text.
    if (parameters.size() < kMaxParameter) parameters += block[i];
  }
  return block.size();  // cut by the end of the block: dropped
}

void DisplayInterpreter::AnsiCommand(char command, const std::string& parameters) {
  switch (command) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      // The whole text must be one number: "3" gives 3, while "" and "3;4" give 1.
      int steps = parameters.empty() ? 1 : NumberOr(parameters, 1);
      CursorDirection direction = command == 'A'   ? CursorDirection::kUp
                                  : command == 'B' ? CursorDirection::kDown
                                  : command == 'C' ? CursorDirection::kRight
                                                   : CursorDirection::kLeft;
      terminal_.MoveCursor(steps, direction);
      break;
    }
    case 'F':
    case 'H': {
      int row = 1, column = 1;
      if (!parameters.empty()) {
        // Without a separator substr takes the whole text: "7" is row 7, column 1. In ";5" the
        // empty row becomes 1.
        size_t separator = parameters.find(';');
        row = NumberOr(parameters.substr(0, separator), 1);
        if (separator != std::string::npos)
          column = NumberOr(std::string_view(parameters).substr(separator + 1), 1);
      }
      // The sequence names the row first, GotoXY the column: "5;10" becomes GotoXY(10, 5).
      terminal_.GotoXY(column, row);
      break;
    }
    case 'J':
      if (parameters == "2") terminal_.ClearScreen();
      break;
    case 'K':
      if (parameters == "0") terminal_.ClearToEol();
      break;
    case 'M':
      SelectGraphicRendition(parameters);
      break;
    case 'S':
      saved_column_ = terminal_.CursorColumn();
      saved_row_ = terminal_.CursorRow();
      break;
    case 'U':
      // A restore with no save before it goes to column 1, row 1, the fields' starting values.
      terminal_.GotoXY(saved_column_, saved_row_);
      break;
  }
}

// Parts act from left to right on the fields, and the terminal gets one colour at the end.
// "1;31;44" sets bold, foreground 4 and background 1, which makes 1 * 16 + 4 + 8 = 0x1C.
void DisplayInterpreter::SelectGraphicRendition(const std::string& parameters) {
  if (parameters.empty()) return;
  for (const std::string& part : Split(parameters, ';')) {
    int n = 0;
    if (!ReadNumber(part, &n)) continue;
    if (n == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = false;
    } else if (n == 1) {
      bold_ = true;
    } else if (n == 5) {
      foreground_ ^= 0x80;
    } else if (n >= 30 && n <= 37) {
      // Only the three colour bits are replaced, so a blink set earlier stays.
      foreground_ = (foreground_ & ~0x07) | PcColorOfAnsi(n - 30);
    } else if (n >= 40 && n <= 47) {
      background_ = PcColorOfAnsi(n - 40);
    }
  }
  ApplyColor();
}

// Bold is kept apart and folded in here as bit 3, so it outlasts a change of colour: 1 and then 32
// gives 2 + 8 = 0x0A.
void DisplayInterpreter::ApplyColor() {
  foreground_ = bold_ ? foreground_ | 0x08 : foreground_ & ~0x08;
  terminal_.SetColor(static_cast<uint8_t>((background_ * 16 + foreground_) & 0xFF));
}

// `at` is the control-V, and the caller has checked that a command byte follows. A command whose
// arguments are cut off breaks out to at + 2: lead and command are dropped, and an argument byte
// that did arrive is then written as text.
size_t DisplayInterpreter::AvatarCommand(std::string_view block, size_t at) {
  size_t remaining = block.size() - at;
  switch (block[at + 1]) {
    case 1:
      if (remaining < 3) break;
      {
        uint8_t attribute = static_cast<uint8_t>(block[at + 2]);
        foreground_ = attribute & 0x0F;
        background_ = attribute >> 4;
        // Taken from bit 3 so that a later SGR colour keeps the brightness of this attribute.
        bold_ = (attribute & 0x08) != 0;
        terminal_.SetColor(attribute);
      }
      return at + 3;
    case 2:
      foreground_ |= 0x80;
      // Starts from the terminal's current colour, not the fields, so that a pipe or scheme colour
      // in force is kept.
      terminal_.SetColor(static_cast<uint8_t>(terminal_.state().CurrentColor | 0x80));
      break;
    case 3:
      terminal_.MoveCursor(1, CursorDirection::kUp);
      break;
    case 4:
      terminal_.MoveCursor(1, CursorDirection::kDown);
      break;
    case 5:
      terminal_.MoveCursor(1, CursorDirection::kLeft);
      break;
    case 6:
      terminal_.MoveCursor(1, CursorDirection::kRight);
      break;
    case 7:
      terminal_.ClearToEol();
      break;
    case 8:
      if (remaining < 4) break;
      terminal_.GotoXY(static_cast<unsigned char>(block[at + 3]),
                       static_cast<unsigned char>(block[at + 2]));
      return at + 4;
    default:
      break;
  }
  return at + 2;
}

}  // namespace ks
