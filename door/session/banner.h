// The opening banner of the door: a block-letter logo, the version line and
// a framed credits box, shown once per visit.
#pragma once

#include "door/terminal/terminal.h"

namespace ks {

void ShowOpeningBanner(Terminal& terminal);

}  // namespace ks
