// The configuration menu's V: a screen of the caller's settings and the
// sysop's limits, then a pause. A password that is set is said to be set;
// its characters are never shown.
#pragma once

#include "door/session/session.h"

namespace ks {

void ShowCurrentConfiguration(Session& session);

}  // namespace ks
