// The sysop's keyboard as the terminal layer reads it.
//
// Keys are bytes; an extended key (Alt+letter and the like) arrives as 0
// followed by its scan code. The console is one keyboard; tests use a
// scripted one.
#pragma once

#include "common/platform/console.h"

namespace ks {

class LocalKeyboard {
 public:
  virtual ~LocalKeyboard() = default;
  // The next key, waiting at most `timeout_ms` (0: do not wait); -1 when none
  // came.
  virtual int ReadKey(int timeout_ms) = 0;
  virtual bool KeyWaiting() = 0;
  // True when ReadKey with a timeout really waits for keys; a keyboard that
  // cannot (no console) never delivers any.
  virtual bool CanWait() const = 0;
  // The descriptor its keys arrive on, for waiting on it together with the
  // line; -1 when it has none.
  virtual int poll_fd() const { return -1; }
};

// The keys of the sysop's console.
class ConsoleKeyboard : public LocalKeyboard {
 public:
  explicit ConsoleKeyboard(platform::Console& console) : console_(console) {}
  int ReadKey(int timeout_ms) override { return console_.ReadKey(timeout_ms); }
  bool KeyWaiting() override { return console_.KeyWaiting(); }
  bool CanWait() const override { return console_.key_fd() >= 0 && !console_.KeysEnded(); }
  int poll_fd() const override { return CanWait() ? console_.key_fd() : -1; }

 private:
  platform::Console& console_;
};

}  // namespace ks
