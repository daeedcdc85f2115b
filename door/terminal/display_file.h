// Display files (.ANS, .AVT, .ASC) and their interpreter.
//
// A display file is read in blocks of 4096 bytes; each block is interpreted
// on its own, so a code cut by the end of a block is not recognised (an ANSI
// sequence cut so is dropped). Within a block:
//   |NN        colour, as WriteMci (|24-|29 nothing)
//   ESC [ ...  an ANSI sequence: parameters up to one of the letters
//              A B C D F H J K M S U (any case) — moves, position, clear
//              screen (only "2J"), clear to end of line (only "0K"), SGR
//              (0 reset, 1 bold, 5 flips blink, 30-37, 40-47; empty: nothing),
//              save and restore the cursor
//   ^N         scheme colour
//   %XX        information code
//   ^V cmd     AVATAR: 1 attribute, 2 blink, 3-6 one step up, down, left,
//              right, 7 clear to end of line, 8 row column
//   ^Y c n     c repeated n times
//   form feed  clear the screen
// Every other byte is written. Every position is kept on the screen and
// every repetition is bounded by the block, whatever numbers a file holds.
#pragma once

#include <string>
#include <string_view>

#include "door/terminal/terminal.h"

namespace ks {

// The file ShowFile shows for `name` (no extension) by the emulation, or
// empty when there is none: AVATAR name.AVT, else name.ASC; ANSI name.ANS,
// else name.ASC; plain name.ASC. When it exists, it and each existing
// variant with a digit as the last character of the extension (name.AN3) are
// equally likely; `random(n)` draws from 0 to n - 1.
std::string ChooseDisplayFile(const platform::DriveMap& drives, std::string_view name,
                              TerminalEmulation emulation, const std::function<int(int)>& random);

class DisplayInterpreter {
 public:
  // Starts with foreground 7, background 0, not bold, and sets colour 7.
  explicit DisplayInterpreter(Terminal& terminal);
  void Interpret(std::string_view block);

 private:
  size_t AnsiSequence(std::string_view block, size_t start);
  void AnsiCommand(char command, const std::string& parameters);
  void SelectGraphicRendition(const std::string& parameters);
  size_t AvatarCommand(std::string_view block, size_t at);
  void ApplyColor();

  Terminal& terminal_;
  int foreground_ = 7;  // 0-15, with the blink bit as 128
  int background_ = 0;
  bool bold_ = false;
  int saved_column_ = 1;
  int saved_row_ = 1;
};

}  // namespace ks
