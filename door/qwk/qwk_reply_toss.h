// Tossing a QWK reply packet: posting the replies of NodeWorkDir +
// QwkPacketName + ".MSG" into the message bases and the e-mail base.
//
// The file is read by QwkReplyReader (qwk_reply_reader.h); every reply is
// then posted, refused or passed over, with one line on the screen each:
//   - The 16-bit conference names the target; 0 is e-mail to the user the
//     index names for To. Only when it holds two blanks (20h 20h, old
//     readers) is the conference the one of the ASCII number field, where
//     other readers put a message number.
//   - A base post needs the base's ReadCondition and PostCondition and
//     restriction P clear; e-mail needs EmailPostCondition of RENEGADE.DAT
//     and restriction E clear. A refused reply is shown as an unknown base
//     ("Unknown message base."), the log tells the sysop why.
//   - The sender is the caller (qwk_reply_sender.h); To and Subject are
//     prepared (trailing blanks off, proper case). Every post is dated with
//     the time it is tossed.
//   - A reply the reader marked private is posted Private in a base that
//     has PrivateAllowed, and publicly elsewhere; e-mail is private anyway.
//   - A reply the duplicate database (DUPES.KS) knows is skipped.
//   - Each post is journalled (toss_journal.h) until its fingerprint is in
//     DUPES.KS. Before the first reply the toss records the fingerprints of
//     posts that a toss which stopped, on any node, made without them, and
//     logs (kind "!") " Recovered the fingerprint of a reply posted before a
//     node stopped" for each; so a packet tossed again after a killed door
//     posts every reply once.
//   - A header whose block count is bad or runs past the end of the file
//     ends the toss there, with a message and a log line (kind "!"); what
//     was posted stays posted and is counted.
//   - A refusal (an unknown base or one the caller may not post to, an
//     unknown e-mail recipient) is followed by a second's pause, but only
//     the first five of a packet are; later ones are shown without it.
//   - Between replies the toss counts the caller's time and watches the
//     carrier. A lost carrier ends the visit as anywhere else. At the time
//     limit the reply before is the last: a log line (kind "?") says where
//     the toss stopped, and the door ends as the time limit ends it.
//     Either way, and whenever else the visit ends during the toss, what
//     was posted stays posted and is counted (below) first.
//   - Names and subjects from the packet are shown as plain text: a "|" in
//     them is never taken for a colour code.
// At the end the posts, e-mails and feedback (e-mails to user 1) go to
// USERS.DAT, HISTORY.DAT and RENEGADE.DAT (BumpUserCounters), and
// MessagesPosted is set when anything was posted. A file with no whole
// reply block (one too short for its first block, a broken packet) tosses
// nothing and touches no counter: kNoRepliesText is shown, and logged
// (kind "!") as " QWK reply file <name>.MSG holds no replies; nothing
// tossed". A packet without the .MSG file, or one that is no regular file (a
// link is never followed), is the caller's mistake: shown and logged (kind
// "!"). Any other failure to read it, and failures on the host's files, are
// unrecoverable (DosFailure). The file is read block by block
// (qwk_reply_reader.h), never whole.
#pragma once

#include <string>
#include <string_view>

#include "door/session/session.h"

namespace ks {

// NodeWorkDir + QwkPacketName + ".MSG".
std::string QwkReplyFileName(const Session& session);

// The upload session's entry for an unpacked QWK reply packet: tosses it
// when the caller passes QwkAcs; otherwise shows kQwkRepliesClosedText,
// logs (kind "+") " QWK reply packet not tossed: no QWK access", and
// tosses nothing.
void ProcessQwkReply(Session& session);

// Tosses the reply file (see above); waits for a key at the end unless the
// upload is automatic (/U).
void TossQwkReplies(Session& session);

inline constexpr std::string_view kNoRepliesText = "|12Your reply packet holds no replies.\r\n";
inline constexpr std::string_view kQwkRepliesClosedText =
    "|12Your access level does not allow you to upload QWK replies.\r\n";

}  // namespace ks
