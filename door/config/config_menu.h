// The configuration menu (the main menu's C): the caller's packet format,
// archiver, protocol, yes/no options, areas, keywords, filters, macros,
// message limit, password and lastread pointers. Every change is written to
// USERS.KS at once (SaveUser); a failed write is unrecoverable.
//
//   ?  expert mode: the KS_CFG display file, and no prompt before the next
//      key; otherwise KS_CFG.HLP and a pause
//   A  archiver            P  protocol           T  QWK or Blue Wave
//   B  own messages        D  delete e-mail      H  hotkeys
//   N  numeric extensions  X  expert mode
//   C  area selection      U  own area configuration (AreaConfigMode 2+)
//   K  keywords   F  filters   M  macros   L  message limit   S  password
//   R  lastread reset      V  the current settings
//   G  log off at once (only when AllowHangup)      Q  back to the main menu
#pragma once

#include "door/session/session.h"

namespace ks {

void ConfigurationMenu(Session& session);

}  // namespace ks
