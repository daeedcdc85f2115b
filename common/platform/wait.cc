#include "common/platform/wait.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace ks::platform {

bool WaitReadable(std::initializer_list<int> fds, int timeout_ms) {
  std::vector<pollfd> polled;
  for (int fd : fds)
    if (fd >= 0) polled.push_back({fd, POLLIN, 0});
  if (polled.empty()) return false;
  int n;
  do {
    n = poll(polled.data(), polled.size(), timeout_ms);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

}  // namespace ks::platform
