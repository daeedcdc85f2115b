// The header and area list of a Blue Wave packet (<PacketId>.INF,
// bw_inf_rec.h): the header and the two pseudo-areas before the scan, then,
// during the scan, one record per message base the caller may read, in
// MBASES.DAT order.
//
// The header describes the caller and the BBS: his real and logon names, his
// door password (each character's code + 10, modulo 256) and its usage, the
// BBS's address, sysop and name, his keywords, filters and macros, his
// hotkey, expert and own-messages settings, the netmail attributes he may
// use (a bit per NetmailAcs entry 0..7 that he passes), his credits and
// debits, whether he may forward (ForwardAcs), and the packet's record
// sizes. Reader file slot i names ReaderFiles entry i whenever the entry is
// set, whether or not the file exists.
//
// An area record gives the area's number ("0" Private Mail, "1" Private
// Netmail, BaseNumber + 1 for a base), its echo tag ("EMAIL", "NETMAIL", the
// base's FileStem), its title without colour codes and the flags of what the
// caller may do there. Every access test goes through Session::Passes, which
// refreshes TimeLeftToday first.
#pragma once

#include "common/host/msg_base_rec.h"
#include "door/bluewave/bw_inf_rec.h"
#include "door/bluewave/bw_packet_files.h"
#include "door/session/session.h"

namespace ks {

InfHeaderRec InfHeaderOf(Session& session);
// The record of Private Mail (netmail false) or Private Netmail.
InfAreaRec PrivateInfAreaOf(Session& session, bool netmail);
// The record of a message base.
InfAreaRec InfAreaOf(Session& session, const MsgBaseRec& base);

// Puts the header, Private Mail and Private Netmail into the .INF file.
void WriteInfHeader(Session& session, BlueWaveFiles& files);
// Puts the base's record into the .INF file when the caller passes its
// ReadCondition; nothing otherwise.
void WriteInfAreaRecord(Session& session, BlueWaveFiles& files, const MsgBaseRec& base);

}  // namespace ks
