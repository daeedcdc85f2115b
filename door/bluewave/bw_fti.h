// One message of a Blue Wave packet: its index record (FtiRec) made from the
// message's header, and its text in the packet's form.
//
// From and To are the parties' shown names in proper case; the subject is
// taken as stored. The date is the header's PostedAt as "DD Mon YY  HH:MM:SS"
// with a zero byte behind it for a message of a local base or of private
// mail; a message of a networked base, and netmail, carry the header's
// NetDateText instead: the date as it came from the network. A message
// posted on this BBS has no such date (NetDateText "Local", or empty) and
// gets the formatted one.
// MsgFlags has 0x0001 for a private message; a netmail adds its NetFlags in
// the published bit positions and 0x0008 while it is not yet sent (NetFlags
// bit 3 clear). The origin address is the sender's.
//
// The packet's text of a message is its stored lines, each line's characters
// followed by one carriage return: L + 1 bytes for a line of L characters,
// the TextLength bytes of the header when its text is whole. A length byte
// that runs past the end of the text ends it after the lines before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/msg_header_bytes.h"
#include "door/bluewave/bw_fti_rec.h"

namespace ks {

// Whether the date is the formatted PostedAt (else NetDateText).
enum class FtiDateKind { kFormatted, kNetDate };

// The Date field's text: "07 Mar 01  14:05:09", or NetDateText.
std::string FtiDateText(const HeaderBytes& header, FtiDateKind kind);

// MsgFlags of the header.
uint16_t FtiMsgFlags(const HeaderBytes& header);

// `*rec` cleared and filled from the header, with MsgNumber, TextOffset and
// FtiTextLength still 0 (the writer knows them). Makes no strings: it is
// done for every message of a packet.
void FillFtiRec(const HeaderBytes& header, FtiDateKind kind, FtiRec* rec);

// The packet's text of the stored text `stored` into `out`, which has room
// for stored.size() bytes; returns the bytes it takes (no more than that).
size_t PacketText(std::string_view stored, char* out);

}  // namespace ks
