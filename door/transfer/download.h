// The download session (the main menu's D, and /D): a packet in the caller's
// format from the scan and bundling, packed by his archiver, offered on the
// download screen and sent by his protocol; then, for a delivered packet,
// his e-mail marked deleted when he asked for it (NukeEmail), his lastread
// pointers moved on, and the logoff he chose.
//
// The format is QWK when the caller's UseQwk is set and he passes QwkAcs,
// else Blue Wave. A QWK packet is QwkPacketName + ".QWK" (locally the first
// free of .QWK, .QW1 ... .QW9); a Blue Wave packet PacketId + the caller's
// next extension (packet_names.h), whose counters are saved in his door
// record as soon as the packet is named. Once packed, the packet's own files
// (QWK CONTROL.DAT and MESSAGES.DAT; Blue Wave <PacketId>.DAT, .INF, .FTI,
// .MIX) are deleted from the work directory.
//
// Nothing is updated unless the packet was delivered: a scan that bundles
// nothing makes no packet and shows no screen; a failed archiver (empty
// slot, missing program, an exit code other than the success code) ends the
// session before the screen; a transfer that fails, that the caller aborts
// or during which his line drops moves no pointer and deletes no e-mail.
// Aborting on the screen and answering Yes to "Update lastread pointers
// anyway" moves the pointers but keeps the e-mail, since none reached him.
#pragma once

#include <string_view>

#include "door/session/session.h"

namespace ks {

void Download(Session& session);

// What a caller is told when the scan bundled no message.
inline constexpr std::string_view kNothingBundledText =
    "|12No messages were bundled, so no mail packet was made.\r\n\r\n";

}  // namespace ks
