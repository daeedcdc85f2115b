// Who a tossed QWK reply is from.
//
// The sender of a reply is always the caller: his RealName and Name go into
// the sender's RealName and LogonName, and the name shown is his own unless
// the target lets him choose one. The From field of the reply is only a
// wish; it is shown only where the base allows any name (AnonymousKind 4)
// or, for e-mail, where the caller passes EmailAnyNameAcs or typed his own
// real name under EmailNameMode 2. An empty From never makes an empty
// sender: the caller's Name is shown instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/host_user_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"

namespace ks {

// A name or subject of a reply as stored: trailing blanks removed, then
// proper case ("RE: HELLO WORLD " gives "Re: Hello World").
std::string PreparedText(std::string_view text);

// The sender of a post into `base`. Shown name: the caller's RealName when
// the base has RealNamesOnly, else his Name prepared. By AnonymousKind:
// 0 no anonymous mark; 1 and 2 mark 1; 3 mark 4; 4 the typed From prepared,
// mark 5; any other kind mark 4.
MsgPartyRec QwkBaseSender(const HostUserRec& caller, const MsgBaseRec& base,
                          std::string_view typed_from);

// The sender of an e-mail, whatever base was read last: with `any_name`
// (the caller passes EmailAnyNameAcs) the typed From; otherwise by
// `name_mode` (EmailNameMode): 1 his RealName, 2 the typed From when it is
// his RealName ignoring case and else his Name, any other value his Name.
// The shown name is proper-cased; no anonymous mark.
MsgPartyRec QwkEmailSender(const HostUserRec& caller, uint8_t name_mode, bool any_name,
                           std::string_view typed_from);

}  // namespace ks
