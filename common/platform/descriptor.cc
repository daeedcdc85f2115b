/*
 * Tells a socket by its fstat type; a failed fstat counts as no.
 */
#include "common/platform/descriptor.h"

#include <sys/stat.h>

namespace ks::platform {

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace ks::platform
