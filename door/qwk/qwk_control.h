// The text files of a QWK packet that describe it: CONTROL.DAT and DOOR.ID.
// Lines end in CR LF.
//
// CONTROL.DAT, in order: BbsName; an empty line; BbsPhone; SysopName +
// ", Sysop"; "0," + the QWK packet name; the date and time as
// MM-DD-YYYY,HH:MM; the caller's RealName upper-cased; an empty line; "0";
// "0"; the number of bases the caller may read; "0"; "Private Mail"; two
// lines for each base he may read, in MBASES.DAT order (its BaseNumber and
// its title without colour codes); "WELCOME", "NEWS", "GOODBYE".
//
// DOOR.ID names the door, its version and the host, so that offline readers
// know what made the packet (some fail on an empty DOOR.ID). It offers no
// control messages: the door takes none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/clock.h"
#include "door/session/session.h"

namespace ks {

struct QwkConference {
  uint16_t number = 0;  // BaseNumber
  std::string title;    // without colour codes
};

struct QwkControlInfo {
  std::string bbs_name;
  std::string bbs_phone;
  std::string sysop_name;
  std::string packet_name;  // QwkPacketName of RENEGADE.DAT
  platform::LocalTime now;
  std::string real_name;                   // the caller's, as stored
  std::vector<QwkConference> conferences;  // the bases he may read
};

// The contents of CONTROL.DAT.
std::string QwkControlText(const QwkControlInfo& info);

// What CONTROL.DAT says for the session: the host's names, the clock, the
// caller, and every base whose BaseListNumber is not 0 (MBASES.DAT is read).
QwkControlInfo QwkControlOf(Session& session);

// The contents of DOOR.ID.
std::string QwkDoorIdText();

}  // namespace ks
