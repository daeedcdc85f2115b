// Which areas the caller must take and which private areas he wants. Each
// test refreshes TimeLeftToday through the session's access check.
#pragma once

#include <cstdint>

#include "door/session/session.h"

namespace ks {

// Whether the caller passes ForcedAreaExemptAcs.
bool ExemptFromForcedAreas(Session& session);

// Whether the caller may not reduce the area: false when he is exempt;
// otherwise area 1 ForcePrivateMail, area 2 ForcePrivateNetmail, a base its
// ForcedScan bit (its MBASES.DAT record is read; a failure is
// unrecoverable). Area numbers outside the bases are never forced.
bool AreaForced(Session& session, uint32_t area);

// The same for a base whose record is at hand.
bool BaseForced(Session& session, const MsgBaseRec& base);

// ScanPrivateMail (ScanPrivateNetmail) of DoorUserRec, or ForcePrivateMail
// (ForcePrivateNetmail) of SetupRec while the caller is not exempt.
bool PrivateAreaWanted(Session& session, bool netmail);

}  // namespace ks
