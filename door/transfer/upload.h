// The upload session (the main menu's U, and /U): the caller's reply packet
// is received into the node's work directory (a local caller's is taken
// from LocalUploadPath), unpacked there by his archiver and handed to the
// tosser of its format.
//
// Reply names: PacketId + ".NEW" (Blue Wave) and QwkPacketName + ".REP"
// (QWK); both are looked for, Blue Wave first. A Blue Wave reply goes to
// TossBlueWaveReply, a QWK reply to ProcessQwkReply. The work directory is
// cleared at the start and after each reply, whether its archiver
// succeeded or not; a QWK reply received in the same batch as a Blue Wave
// one waits beside the work directory (TempPath + "QWKREPLY." + node) while
// the Blue Wave reply is tossed.
//
// What a reply packet unpacks to is the caller's, whichever archiver the
// sysop uses: no file the archiver writes may grow past the unpack size
// limit (KOVASEND_UNPACK_LIMIT, 64 MiB unless set; a write past it makes
// the archiver fail, and the log says which file reached it), and right
// after unpacking every entry of the work directory that is not a regular
// file with a single name (links, directories, fifos, devices, hard links)
// is removed and logged (kind "!"), before anything is read.
#pragma once

#include <string>
#include <string_view>

#include "door/session/session.h"

namespace ks {

void Upload(Session& session);

// The rule above and below the upload prompt: 2 x length(PacketId) +
// length(protocol Name) + 37 characters 0xC4, modulo 256.
std::string UploadRuleText(std::string_view packet_id, std::string_view protocol_name);

// What a remote caller is told when the transfer brought neither reply.
inline constexpr std::string_view kNoReplyReceivedText = "|12No reply packet was received.\r\n\r\n";

}  // namespace ks
