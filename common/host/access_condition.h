// Access conditions on the host's records: the host's guard on message
// bases, conferences, e-mail, netmail and the door's own features.
//
// The string is evaluated by the host's own rules (access_rules.h) over the
// facts of the caller's records, read in the layout of the host's generation:
//   S D R E J F G A P X Z K L  the caller's USERS.DAT record, and the
//                              PostCallRatio of his level in RENEGADE.DAT
//   C x   B, C2, C3: the conference the caller is in (the user record keeps
//         it). A: the record has no such field, so C x is "passes
//         conference x's condition" from CONFRENC.DAT: true for every x in
//         '@'..'Z' when the file does not exist, false when it holds no
//         whole record; in later generations a conference that has no
//         record fails.
//   V     above the new-user level: validation entry 'A' of RENEGADE.DAT (A,
//         B) or the '!' record of VALIDATE.DAT (C2, C3); false without one.
//         The validation levels are read only when the string names V.
//   B N T U  the line speed (0 for a local caller), the node, the caller's
//         TimeLeftToday and user number, as the caller's context gives them
//   H W Y A X  the local clock
// Generation A and B's CONFRENC.DAT that exists but cannot be read is an
// unrecoverable failure; the later generations' CONFRENC.DAT and
// VALIDATE.DAT then count as holding no record.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/access_rules.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/clock.h"
#include "common/platform/dos_path.h"

namespace ks {

// Everything a condition can look at. Callers refresh TimeLeftToday of the
// user record before they check.
struct AccessContext {
  const HostUserRec& user;           // the caller's host record
  const HostConfigRec& config;       // PostCallRatio; DataPath for the other files
  uint16_t user_number;              // condition U
  platform::LocalTime now;           // conditions A, H, W, X and Y
  const platform::DriveMap& drives;  // to open CONFRENC.DAT and VALIDATE.DAT
  int node_number = 0;               // condition N
  int64_t connect_bps = 0;           // condition B; 0 for a local caller
};

// Whether the caller passes `condition`; the run-time letters it used are
// added to `notes` when given. Any bytes of any length are evaluated safely.
bool CheckAccess(const AccessContext& context, std::string_view condition,
                 AccessNotes* notes = nullptr);

}  // namespace ks
