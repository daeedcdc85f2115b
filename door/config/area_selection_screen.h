// The area selection screen of the configuration menu (C): the areas the
// caller may read, 34 to a page in two columns, and a command line of area
// numbers, ranges and page keys (area_command.h).
//
// Area 1 is Private Mail, area 2 Private Netmail (both kept in the door
// record), area k + 2 the k-th base the caller may read (BaseListNumber k).
// Bases he may not read have no number and are never shown or changed; a
// number beyond the last area names nothing. A forced area (the setup's
// ForcePrivateMail and ForcePrivateNetmail, a base's ForcedScan) cannot be
// changed by a caller who does not pass ForcedAreaExemptAcs.
//
// A base's change is written at once to the file the visit's selection uses
// (the caller's own <n>.SCN, or the base's host scan file) and to
// SelectedList; a pseudo-area's to USERS.KS. A base without a record in the
// own file answers " Error!" and stays as it was; a host scan file that is
// missing or unreadable leaves the base as it was. Write failures are
// unrecoverable.
#pragma once

#include "door/session/session.h"

namespace ks {

// Runs the screen until "Q".
void AreaSelectionScreen(Session& session);

}  // namespace ks
