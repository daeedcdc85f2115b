// Waiting for input on several descriptors at once.
#pragma once

#include <initializer_list>

namespace ks::platform {

// Blocks until one of `fds` (entries of -1 are skipped) has input, an end of
// file or an error to report, or until `timeout_ms` passed. True when one is
// ready.
bool WaitReadable(std::initializer_list<int> fds, int timeout_ms);

// The same wait, telling which: bit i is set when the i-th entry of `fds`
// is ready; 0 when the time passed with none ready.
unsigned WaitReadableWhich(std::initializer_list<int> fds, int timeout_ms);

}  // namespace ks::platform
