// Where SETCONV's keys come from.
#pragma once

#include "common/platform/console.h"

namespace ks {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key, waiting as long as it takes; extended keys come as 0 and
  // then the scan code. -1 when no key will ever come (input has ended).
  virtual int NextKey() = 0;
};

// Keys of the sysop's console.
class ConsoleKeys : public KeySource {
 public:
  explicit ConsoleKeys(platform::Console& console) : console_(console) {}
  int NextKey() override;

 private:
  platform::Console& console_;
};

}  // namespace ks
