/*
 * Decides which areas are imposed on the caller and which private areas are scanned, from the
 * setup, user and base records. Exemption overrides every forced setting, but not the caller's own
 * choice of a private area.
 */
#include "door/scan/scan_access.h"

#include "common/util/failure.h"
#include "door/scan/scan_table.h"

namespace ks {

bool ExemptFromForcedAreas(Session& session) {
  return session.Passes(session.setup.Get(SetupRec::ForcedAreaExemptAcs));
}

bool AreaForced(Session& session, uint32_t area) {
  if (ExemptFromForcedAreas(session)) return false;
  if (area == kPrivateMailArea) return session.setup.Get(SetupRec::ForcePrivateMail) != 0;
  if (area == kPrivateNetmailArea) return session.setup.Get(SetupRec::ForcePrivateNetmail) != 0;
  if (area < kFirstBaseArea) return false;
  uint64_t bases = 0;
  CheckDos(session.message_bases.Count(&bases));
  // Tested before the read, because a failed read is unrecoverable: with one base, area 3 is
  // record 0, and area 4, record 1, is simply not forced.
  if (BaseRecordOfArea(area) >= bases) return false;
  MsgBaseRec base = session.message_bases.NewRecord();
  CheckDos(session.message_bases.Read(BaseRecordOfArea(area), &base));
  return base.HasFlag(MsgBaseRec::kForcedScan);
}

bool BaseForced(Session& session, const MsgBaseRec& base) {
  return base.HasFlag(MsgBaseRec::kForcedScan) && !ExemptFromForcedAreas(session);
}

bool PrivateAreaWanted(Session& session, bool netmail) {
  const DoorUserRec& user = session.users.user();
  if (user.Get(netmail ? DoorUserRec::ScanPrivateNetmail : DoorUserRec::ScanPrivateMail) != 0)
    return true;
  return session.setup.Get(netmail ? SetupRec::ForcePrivateNetmail : SetupRec::ForcePrivateMail) !=
             0 &&
         !ExemptFromForcedAreas(session);
}

}  // namespace ks
