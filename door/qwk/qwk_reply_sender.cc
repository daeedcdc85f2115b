/*
 * Builds the sender record of a tossed reply, for a post or for an e-mail. Both functions start
 * from CallerParty, which fills in the caller's own names, and then settle the shown name; only a
 * post can also get an anonymous mark.
 */
#include "door/qwk/qwk_reply_sender.h"

#include "common/util/text.h"

namespace ks {

namespace {

MsgPartyRec CallerParty(const HostUserRec& caller) {
  MsgPartyRec party;
  party.Set(MsgPartyRec::RealName, caller.Get(HostUserRec::RealName));
  party.Set(MsgPartyRec::LogonName, caller.Get(HostUserRec::Name));
  return party;
}

// The typed From prepared, or the caller's Name when nothing was typed.
std::string ChosenName(const HostUserRec& caller, std::string_view typed_from) {
  // A From of nothing but blanks is trimmed to empty and so counts as not typed.
  std::string name = PreparedText(typed_from);
  return name.empty() ? PreparedText(caller.Get(HostUserRec::Name)) : name;
}

}  // namespace

std::string PreparedText(std::string_view text) { return ProperCase(TrimTrailing(text, ' ')); }

MsgPartyRec QwkBaseSender(const HostUserRec& caller, const MsgBaseRec& base,
                          std::string_view typed_from) {
  MsgPartyRec sender = CallerParty(caller);
  sender.Set(MsgPartyRec::ShownName, base.HasFlag(MsgBaseRec::kRealNamesOnly)
                                         ? caller.Get(HostUserRec::RealName)
                                         : PreparedText(caller.Get(HostUserRec::Name)));
  switch (base.Get(MsgBaseRec::AnonymousKind)) {
    case 0:
      break;
    case 1:
    case 2:
      sender.Set(MsgPartyRec::AnonMark, 1);
      break;
    case 4:
      // Replaces the shown name set above, even when the base has RealNamesOnly.
      sender.Set(MsgPartyRec::ShownName, ChosenName(caller, typed_from));
      sender.Set(MsgPartyRec::AnonMark, 5);
      break;
    default:
      sender.Set(MsgPartyRec::AnonMark, 4);
      break;
  }
  return sender;
}

MsgPartyRec QwkEmailSender(const HostUserRec& caller, uint8_t name_mode, bool any_name,
                           std::string_view typed_from) {
  MsgPartyRec sender = CallerParty(caller);
  const std::string real_name = caller.Get(HostUserRec::RealName);
  std::string shown = caller.Get(HostUserRec::Name);
  // Tested first, so the right to any name overrides name_mode.
  if (any_name) {
    shown = ChosenName(caller, typed_from);
  } else if (name_mode == 1) {
    shown = real_name;
  } else if (name_mode == 2) {
    const std::string typed = TrimTrailing(typed_from, ' ');
    // Without the check for empty, a blank From would match an empty RealName and leave the shown
    // name empty.
    if (!typed.empty() && UpperCase(typed) == UpperCase(real_name)) shown = typed;
  }
  sender.Set(MsgPartyRec::ShownName, ProperCase(shown));
  return sender;
}

}  // namespace ks
