// The file names of mail packets and reply packets.
//
//   QWK packet         QwkPacketName + ".QWK"  (RENEGADE.DAT)
//   QWK reply          QwkPacketName + ".REP"
//   Blue Wave packet   PacketId + an extension  (SETUP.KS)
//   Blue Wave reply    PacketId + ".NEW"
//
// A local caller's QWK packets go into LocalDownloadPath, where earlier ones
// may still lie: the first free name of .QWK, .QW1 ... .QW9 is taken, and
// .QWK again when all ten exist.
//
// A Blue Wave packet's extension is ".1" to ".999" for a caller with
// NumericExtensions, else the day of the week (".SU", ".MO", ... ".SA") and
// the digit PacketsToday mod 10.
#pragma once

#include <string>
#include <string_view>

#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_config_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/date_time.h"

namespace ks {

std::string QwkPacketFileName(const HostConfigRec& config);
std::string QwkReplyPacketName(const HostConfigRec& config);
std::string BlueWaveReplyName(const SetupRec& setup);

// The name (without directory) a local QWK packet `name` ("X.QWK") takes in
// `dir`, by the rule above.
std::string FreeLocalQwkName(const platform::DriveMap& drives, std::string_view dir,
                             std::string_view name);

// The extension of the caller's next Blue Wave packet, with the counters of
// `user` moved on (NextPacketNumber, or PacketsToday and LastPacketTime);
// the caller saves the record.
std::string NextBlueWaveExtension(DoorUserRec* user, SecondsAndWeekday now);

}  // namespace ks
