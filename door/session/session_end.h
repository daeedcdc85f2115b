// The ways a visit ends from inside the door, besides the normal end:
// the lost carrier, the inactivity time-out and clearing the node's work
// directory.
#pragma once

#include "door/session/session.h"

namespace ks {

// The carrier is gone: logged, then the terminal layer's lost-carrier end.
[[noreturn]] void CarrierLostHandler(Session& session);

// The caller pressed no key for the inactivity limit: the time-out text, a
// log line, a hang-up unless TimeoutAction says to leave without one, and the
// end of the door.
[[noreturn]] void InactivityHandler(Session& session);

// Drops DTR for a second and raises it again, with the carrier watch off, so
// the hang-up is not taken for a lost carrier.
void HangUp(Session& session);

// Removes every entry of the node's work directory (the directory stays),
// after logging it: files, links (never followed), fifos and
// subdirectories with all they hold (platform::ClearDirectory).
void ClearWorkDirectory(Session& session);

}  // namespace ks
