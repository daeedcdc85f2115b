// Questions about an open descriptor that the line and the relay both ask.
#pragma once

namespace ks::platform {

// Whether `fd` is a socket (shut down to hang up) rather than a pipe or a
// terminal.
bool IsSocket(int fd);

}  // namespace ks::platform
