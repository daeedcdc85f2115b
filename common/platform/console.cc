/*
 * Shows the local screen and collects local keys over plain descriptors. Open picks the
 * descriptors and Reclaim puts a key terminal in raw mode; from then on Present sends a terminal
 * the cells that changed, while Transcript serves files and pipes. Keys go from the descriptor
 * through PumpKeys and DecodeKeys into a queue that ReadKey empties. Release and Reclaim bracket
 * the time another program uses the terminal, and Reclaim also makes the next Present draw without
 * relying on the previous screen.
 */
#include "common/platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/platform/cp437.h"

namespace ks::platform {

struct Console::Saved {
  struct termios termios;
};

namespace {

// PC colour number to ANSI colour number.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsTerminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

}  // namespace

int AltScanCode(char key) {
  static const char kRows[] = "QWERTYUIOP";  // 16..25
  static const char kHome[] = "ASDFGHJKL";   // 30..38
  static const char kBottom[] = "ZXCVBNM";   // 44..50
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // strchr also finds the terminating NUL, so a key of 0 would match here without the test of k.
  if (const char* p = std::strchr(kRows, k); p && k) return 16 + static_cast<int>(p - kRows);
  if (const char* p = std::strchr(kHome, k); p && k) return 30 + static_cast<int>(p - kHome);
  if (const char* p = std::strchr(kBottom, k); p && k) return 44 + static_cast<int>(p - kBottom);
  if (k == '-') return 130;
  if (k == '=') return 131;
  return 0;
}

Console::~Console() {
  // Release goes first: it still writes to the descriptor that is closed next.
  Release();
  if (owns_out_fd_ && out_fd_ >= 0) ::close(out_fd_);
}

std::unique_ptr<Console> Console::Open(std::string_view setting, bool use_stdio) {
  std::unique_ptr<Console> console(new Console);
  if (setting == "none" || (setting.empty() && !use_stdio)) return console;
  if (setting.empty()) {
    console->out_fd_ = STDOUT_FILENO;
    console->key_fd_ = STDIN_FILENO;
  } else {
    std::string path(setting);
    // O_NOCTTY keeps a terminal opened here from becoming the process's controlling terminal.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    // The console returned here has no descriptors, so its writes do nothing and KeysEnded is
    // true.
    if (fd < 0) return console;
    console->out_fd_ = fd;
    console->owns_out_fd_ = true;
    console->key_fd_ = IsTerminal(fd) ? fd : -1;
  }
  console->terminal_ = IsTerminal(console->out_fd_);
  console->key_is_tty_ = IsTerminal(console->key_fd_);
  console->Reclaim();
  if (use_stdio) console->TakeKeysFromStandardInput();
  return console;
}

void Console::TakeKeysFromStandardInput() {
  if (out_fd_ < 0 || terminal_ || key_fd_ >= 0) return;
  key_fd_ = STDIN_FILENO;
  key_is_tty_ = IsTerminal(key_fd_);
  Reclaim();
}

std::unique_ptr<Console> Console::StandardOutput() {
  std::unique_ptr<Console> console(new Console);
  console->out_fd_ = STDOUT_FILENO;
  console->terminal_ = IsTerminal(STDOUT_FILENO);
  return console;
}

void Console::Release() {
  if (raw_ && saved_termios_) tcsetattr(key_fd_, TCSANOW, &saved_termios_->termios);
  raw_ = false;
  // Colours left by the last Present would otherwise carry over to what is printed next.
  if (terminal_) WriteOut("\x1b[0m");
}

void Console::Reclaim() {
  // Another program may have drawn on the terminal, so shown_ no longer tells which cells can be
  // skipped.
  shown_valid_ = false;
  if (!key_is_tty_ || raw_) return;
  // The settings are read once, before the first change; later calls build raw mode from them and
  // Release restores them.
  if (!saved_termios_) {
    saved_termios_ = std::make_unique<Saved>();
    if (tcgetattr(key_fd_, &saved_termios_->termios) != 0) return;
  }
  struct termios raw = saved_termios_->termios;
  cfmakeraw(&raw);
  // cfmakeraw turns output processing off; it is set again so that a newline still returns to
  // column 1.
  raw.c_oflag |= OPOST | ONLCR;
  if (tcsetattr(key_fd_, TCSANOW, &raw) == 0) raw_ = true;
}

void Console::WriteOut(std::string_view bytes) {
  if (out_fd_ < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(out_fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a console that went away is not the caller's concern
    done += static_cast<size_t>(n);
  }
}

void Console::Present(const ScreenCells& cells, int cursor_column, int cursor_row) {
  if (!terminal_ || out_fd_ < 0) return;
  std::string out;
  int last_attribute = -1;
  int at_column = -1, at_row = -1;  // where the terminal's cursor is now
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      size_t i = static_cast<size_t>((row - 1) * kScreenColumns + column - 1);
      if (shown_valid_ && cells[i] == shown_[i]) continue;
      // The bottom-right cell is not drawn: writing it scrolls some terminals.
      if (row == kScreenRows && column == kScreenColumns) continue;
      // A move is sent only where the cursor is not already at the cell, so a run of changed
      // neighbours costs one move.
      if (at_row != row || at_column != column)
        out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
      uint8_t attribute = cells[i].attribute;
      if (attribute != last_attribute) {
        // The low four bits are the foreground with bit 3 as bright, bits 4 to 6 the background,
        // bit 7 blink. Attribute 0x1F gives "0;1;37;44", bright white on blue; the leading 0
        // clears the bright and blink of the cell before.
        int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
        out += "\x1b[0;";
        if (fg & 8) out += "1;";
        if (attribute & 0x80) out += "5;";
        out += std::to_string(30 + kAnsiColor[fg & 7]) + ";" + std::to_string(40 + kAnsiColor[bg]) +
               "m";
        last_attribute = attribute;
      }
      out += Cp437GlyphUtf8(cells[i].character);
      at_row = row;
      at_column = column + 1;
    }
  }
  shown_ = cells;
  shown_valid_ = true;
  out += "\x1b[" + std::to_string(cursor_row) + ";" + std::to_string(cursor_column) + "H";
  WriteOut(out);
}

void Console::Transcript(std::string_view text) {
  if (terminal_ || out_fd_ < 0) return;
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == 8 || c == 12) {
      out += static_cast<char>(c);
    } else if (c >= 32 && c != 127) {
      out += Cp437GlyphUtf8(c);
    }
  }
  WriteOut(out);
}

void Console::DecodeKeys(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // ESC and a letter from one read are one Alt key: ESC x becomes 0 and 45. An ESC at the end of
    // the bytes stays key 27.
    if (c == 27 && i + 1 < bytes.size()) {
      int scan = AltScanCode(bytes[i + 1]);
      if (scan != 0 && bytes[i + 1] != '[') {
        keys_.push_back(0);
        keys_.push_back(scan);
        ++i;
        continue;
      }
    }
    keys_.push_back(c);
  }
}

void Console::PumpKeys() {
  if (key_fd_ < 0 || key_eof_) return;
  for (;;) {
    struct pollfd p {
      key_fd_, POLLIN, 0
    };
    // A zero timeout keeps the read below from blocking. POLLHUP is let through so that read can
    // report the end of input.
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return;
    char buffer[256];
    ssize_t n = ::read(key_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      key_eof_ = true;  // no more local keys; the session goes on
      return;
    }
    DecodeKeys(std::string(buffer, static_cast<size_t>(n)));
  }
}

bool Console::KeyWaiting() {
  PumpKeys();
  return !keys_.empty();
}

int Console::ReadKey(int timeout_ms) {
  PumpKeys();
  if (keys_.empty() && timeout_ms > 0 && key_fd_ >= 0 && !key_eof_) {
    struct pollfd p {
      key_fd_, POLLIN, 0
    };
    if (poll(&p, 1, timeout_ms) > 0) PumpKeys();
  }
  if (keys_.empty()) return -1;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace ks::platform
