/*
 * Polls the non-negative descriptors in one call and maps the ready ones back to their list
 * positions; WaitReadable only tests that mask for non-zero.
 */
#include "common/platform/wait.h"

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace ks::platform {

bool WaitReadable(std::initializer_list<int> fds, int timeout_ms) {
  return WaitReadableWhich(fds, timeout_ms) != 0;
}

unsigned WaitReadableWhich(std::initializer_list<int> fds, int timeout_ms) {
  std::vector<pollfd> polled;
  std::vector<unsigned> bits;
  unsigned bit = 1;
  for (int fd : fds) {
    if (fd >= 0) {
      polled.push_back({fd, POLLIN, 0});
      bits.push_back(bit);
    }
    // Skipped entries use up a bit too, so {-1, fd} reports fd as 2.
    bit <<= 1;
  }
  if (polled.empty()) return 0;
  int n;
  do {
    n = poll(polled.data(), polled.size(), timeout_ms);
  } while (n < 0 && errno == EINTR);
  unsigned ready = 0;
  if (n > 0)
    for (std::size_t i = 0; i < polled.size(); ++i)
      if (polled[i].revents != 0) ready |= bits[i];
  return ready;
}

}  // namespace ks::platform
