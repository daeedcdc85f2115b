// The configuration menu's message limit (L) and password (S).
//
// The limit is typed as up to five digits (0 is no limit); anything that is
// not a number, an empty line included, is refused and changes nothing.
// The password is typed twice, masked and upper case, held to 20
// characters; two equal, non-empty entries replace it and ask where it is
// checked (door, reader, both, or Q for neither, which keeps it stored).
// Anything else changes nothing. Each change is saved at once.
#pragma once

#include "door/session/session.h"

namespace ks {

void SetMessageLimit(Session& session);
void SetPassword(Session& session);

}  // namespace ks
