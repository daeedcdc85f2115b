// The logoff step after a delivered download: nothing, a countdown of ten
// seconds the caller may stop with Escape, or an immediate hang-up, as he
// chose on the download screen (and only when AllowHangup lets him).
#pragma once

#include <cstdint>

#include "door/session/session.h"

namespace ks {

// The logoff mode of a download: set by the download screen's C and L.
inline constexpr uint8_t kNoLogoff = 0;
inline constexpr uint8_t kCountdownLogoff = 10;  // the seconds of the countdown
inline constexpr uint8_t kImmediateLogoff = 255;

// Runs the step. A logoff logs " User logged off; dropping carrier.", hangs
// up and ends the program with exit code 0 (the work directory is left as it
// is); Escape during the countdown, or mode 0, returns.
void RunLogoffStep(Session& session, uint8_t mode);

}  // namespace ks
