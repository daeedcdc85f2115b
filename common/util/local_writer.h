// Writing to the local screen only, with |NN colour codes.
#pragma once

#include <string_view>

#include "common/util/local_screen.h"

namespace ks {

// "|" with a digit 0 to 2 and a digit 0 to 9 is colour n: up to 15 the
// foreground, 16 to 23 the background n - 16, 24 to 29 nothing. Every other
// character is written.
void WriteLocal(LocalScreen& screen, std::string_view text);

}  // namespace ks
