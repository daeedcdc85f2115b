#include "door/scan/scan_classify.h"

#include "common/util/text.h"
#include "door/scan/scan_table.h"

namespace ks {
namespace {

// Whether `part` occurs in `text`; an empty part never does.
bool Occurs(const std::string& part, const std::string& text) {
  return !part.empty() && text.find(part) != std::string::npos;
}

bool OccursInAny(const std::string& part, const MessageNames& names) {
  return Occurs(part, names.from) || Occurs(part, names.to) || Occurs(part, names.subject);
}

bool IsPersonal(const MessageNames& names, const CallerMatch& caller) {
  return names.to == caller.upper_name || names.to == caller.upper_real_name;
}

bool IsOwn(const MessageNames& names, const CallerMatch& caller) {
  return names.from == caller.upper_name || names.from == caller.upper_real_name;
}

std::vector<std::string> Filled(const DoorUserRec& user, StrField (*slot)(int), int count) {
  std::vector<std::string> texts;
  for (int k = 0; k < count; ++k) {
    std::string text = user.Get(slot(k));
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

CallerMatch MakeCallerMatch(const HostUserRec& host_user, const DoorUserRec& door_user,
                            bool read_any_private) {
  CallerMatch caller;
  caller.name = host_user.Get(HostUserRec::Name);
  caller.real_name = host_user.Get(HostUserRec::RealName);
  caller.upper_name = UpperCase(caller.name);
  caller.upper_real_name = UpperCase(caller.real_name);
  caller.keywords = Filled(door_user, DoorUserRec::Keyword, DoorUserRec::kKeywords);
  caller.filters = Filled(door_user, DoorUserRec::Filter, DoorUserRec::kFilters);
  caller.skip_own = door_user.HasFlag(DoorUserRec::kSkipOwnMessages);
  caller.read_any_private = read_any_private;
  return caller;
}

bool AnyKeyword(const DoorUserRec& user) {
  return !Filled(user, DoorUserRec::Keyword, DoorUserRec::kKeywords).empty();
}

bool AnyFilter(const DoorUserRec& user) {
  return !Filled(user, DoorUserRec::Filter, DoorUserRec::kFilters).empty();
}

void MessageNames::Take(const MsgHeaderRec& header) {
  from = UpperCase(header.Get(MsgHeaderRec::InSender(MsgPartyRec::ShownName)));
  to = UpperCase(header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName)));
  subject = UpperCase(header.Get(MsgHeaderRec::Subject));
}

uint8_t ClassifyMessage(const MessageNames& names, const CallerMatch& caller) {
  uint8_t bits = 0;
  if (IsPersonal(names, caller)) bits |= kIsPersonal;
  if (TrimTrailing(TrimLeading(names.to, ' '), ' ') == "ALL") bits |= kIsToAll;
  if (!caller.keywords.empty()) {
    bool hit = Occurs(caller.name, names.to) || Occurs(caller.real_name, names.to);
    for (size_t k = 0; !hit && k < caller.keywords.size(); ++k)
      hit = OccursInAny(caller.keywords[k], names);
    if (hit) bits |= kIsKeywordHit;
  }
  for (const std::string& filter : caller.filters) {
    if (OccursInAny(filter, names)) {
      bits |= kIsFilterHit;
      break;
    }
  }
  return bits;
}

bool BaseMessageEligible(const MsgHeaderRec& header, const MessageNames& names,
                         bool private_allowed, const CallerMatch& caller) {
  if (caller.skip_own && IsOwn(names, caller)) return false;
  if (header.HasStatus(MsgHeaderRec::kDeleted) || header.HasStatus(MsgHeaderRec::kUnvalidated))
    return false;
  if (private_allowed && header.HasStatus(MsgHeaderRec::kPrivate))
    return IsPersonal(names, caller) || caller.read_any_private;
  return true;
}

bool PrivateMessageEligible(const MsgHeaderRec& header, const MessageNames& names, bool netmail,
                            const CallerMatch& caller) {
  if (header.HasStatus(MsgHeaderRec::kDeleted) || header.HasStatus(MsgHeaderRec::kUnvalidated))
    return false;
  if (header.HasStatus(MsgHeaderRec::kNetmail) != netmail) return false;
  return IsPersonal(names, caller) || caller.read_any_private;
}

}  // namespace ks
