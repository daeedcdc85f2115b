// The sysop's console: where the local screen is shown and local keys come
// from.
//
// A console that is a terminal gets the screen as UTF-8 text with ANSI
// colours, drawn cell by cell from the buffer (raw bytes of texts never reach
// it), and is put in raw mode while the program runs. A console that is a
// regular file or a pipe gets a plain transcript: the characters written, in
// order, as UTF-8, with CR, LF, backspace and form feed kept and every other
// control byte dropped. Keys are read from the console's terminal, or from
// standard input when that is not a terminal (tests, scripts). Alt+letter
// arrives from a terminal as ESC and the letter and is turned into the DOS
// extended key: 0 followed by the scan code.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "common/platform/screen_view.h"

namespace ks::platform {

class Console : public ScreenView {
 public:
  ~Console() override;

  // The console named by the KOVASEND_CONSOLE setting: a terminal device or a
  // file, or "none". Empty: standard input and output when `use_stdio`, else
  // none.
  static std::unique_ptr<Console> Open(std::string_view setting, bool use_stdio);
  // A console that is a file or a pipe has no keys of its own; where standard
  // input is not the caller's line, the sysop's keys come from there.
  // Nothing changes for a terminal, no console, or one that has keys.
  void TakeKeysFromStandardInput();
  // Standard output only, with no keys: the console of start-up errors.
  static std::unique_ptr<Console> StandardOutput();

  void Present(const ScreenCells& cells, int column, int row) override;
  void Transcript(std::string_view text) override;

  // The next local key, waiting at most `timeout_ms` (0: do not wait);
  // -1 when none came. Extended keys come as 0 and then the scan code.
  int ReadKey(int timeout_ms);
  bool KeyWaiting();
  // True when no key will ever come: there is no keyboard, or its input has
  // ended and every key read before was taken.
  bool KeysEnded() const { return (key_fd_ < 0 || key_eof_) && keys_.empty(); }
  // The descriptor keys are read from, or -1: for waiting on it with others.
  int key_fd() const { return key_fd_; }
  // The descriptor the screen goes to, or -1: what a program run on the
  // console writes to.
  int out_fd() const { return out_fd_; }
  // Reads what is waiting on the key descriptor into the key queue.
  void PumpKeys();
  // Gives the terminal back (cooked mode) and takes it again: around the
  // sysop's shell.
  void Release();
  void Reclaim();

 private:
  Console() = default;
  void WriteOut(std::string_view bytes);
  void DecodeKeys(const std::string& bytes);

  int out_fd_ = -1;
  bool owns_out_fd_ = false;
  bool terminal_ = false;  // draw cells; otherwise a transcript
  int key_fd_ = -1;
  bool key_is_tty_ = false;
  bool raw_ = false;
  bool key_eof_ = false;
  struct Saved;
  std::unique_ptr<Saved> saved_termios_;
  std::deque<int> keys_;
  ScreenCells shown_{};
  bool shown_valid_ = false;
};

// The scan codes of the Alt keys the door uses.
int AltScanCode(char key);  // letters, '-' (130) and '=' (131); 0 if none

}  // namespace ks::platform
