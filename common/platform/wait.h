// Waiting for input on several descriptors at once.
#pragma once

#include <initializer_list>

namespace ks::platform {

// Blocks until one of `fds` (entries of -1 are skipped) has input, an end of
// file or an error to report, or until `timeout_ms` passed. True when one is
// ready.
bool WaitReadable(std::initializer_list<int> fds, int timeout_ms);

}  // namespace ks::platform
