// The archiver and protocol menus of the configuration menu: the ten slots
// of SetupRec, the defined ones listed with the caller's current choice
// marked by a small square (254). A slot's key chooses it; Enter leaves
// without a change; any other key shows the menu again.
//
// The typed key is upper-cased before it is compared, so a slot whose key is
// a lower-case letter is listed but cannot be chosen.
#pragma once

#include "door/session/session.h"

namespace ks {

// A: sets ArchiverIndex and saves.
void ArchiverMenu(Session& session);
// P: sets ProtocolIndex and saves.
void ProtocolMenu(Session& session);

}  // namespace ks
