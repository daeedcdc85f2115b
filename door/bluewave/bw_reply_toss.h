// Tossing a Blue Wave reply packet unpacked into the node's work directory:
// the replies of <PacketId>.UPL, then the offline configuration of
// <PacketId>.PDQ. Both are read from NodeWorkDir, as plain files only (a
// link is never followed); either may be missing. The file-request list
// <PacketId>.REQ is left where it is, for the file requests that the
// upload serves after the toss (door/filereq/serve_requests.h).
//
// The replies (bw_upl_reader.h) are posted, refused or passed over in list
// order, one line on the screen each, through the steps the QWK tosser
// uses (reply_posting.h: rights, duplicate check, journal, counts):
//   - The echo tag decides where a reply goes: "EMAIL" is e-mail, "NETMAIL"
//     netmail (both ignoring case), any other tag the base whose FileStem
//     it equals, ignoring case. Only a tag that names none of these falls
//     back to the text-file name: "0." or "1." at its start is e-mail, else
//     the number before its first "." is the base's BaseNumber + 1.
//   - The text-file name must be a plain name (PlainTextFileName) of a
//     regular file in NodeWorkDir; anything else is "Error, message text
//     ... doesn't exist.", logged, and never opened. At most
//     kReplyTextReadMax bytes of it are read (bw_reply_text.h).
//   - A reply the reader marked inactive is passed over, and logged.
//   - A base post needs the base's ReadCondition and PostCondition and
//     restriction P clear; e-mail EmailPostCondition, netmail
//     NetmailPostCondition, and both restriction E clear. A refusal is
//     shown as an unknown base and logged.
//   - The sender is the caller (qwk_reply_sender.h; netmail by
//     NetmailNameMode and NetmailAnyNameAcs); the recipient and subject
//     are as typed, without control bytes, the subject cut to 36. A reply
//     marked private goes in Private where the base allows it.
//   - Netmail: the sender's address is the NetAddressTable entry of
//     AkaForZone; NetFlags are the defaults of NetmailDefaultAttrs and the
//     options asked for whose NetmailAcs entry the caller passes. File
//     attach (0010h) is never set: its subject would name a file of the
//     BBS machine.
//   - E-mail goes to the user the index names for To; the recipient's
//     waiting mail grows at once.
//   - The duplicate key's PostedAt is the reply's own date from its upload
//     record, or the toss time when that is 0; the posted header is dated
//     with the toss time.
//   - Every reply's text ends with the door's signature line and the
//     reader's tear (SignatureLine).
// A list whose record length is below 198 or above 320, or whose first
// record lies past its end, is refused whole: shown and logged (kind "!");
// the configuration is still processed. At the end
// of a toss the counts go to USERS.DAT, HISTORY.DAT and RENEGADE.DAT
// (BumpUserCounters), and MessagesPosted (SCANMSGS.SEM at exit) is set when
// anything was posted.
#pragma once

#include <string>
#include <string_view>

#include "door/session/session.h"

namespace ks {

// NodeWorkDir + PacketId + `extension` (".UPL", ".PDQ", ".REQ").
std::string BlueWaveReplyPart(const Session& session, std::string_view extension);

// Tosses the unpacked packet (see above); after the replies waits for a key
// unless the upload is automatic (/U).
void TossBlueWaveReply(Session& session);

inline constexpr std::string_view kBadReplyListText =
    "|12The reply list of your packet is damaged; none of its replies is tossed.\r\n";

}  // namespace ks
