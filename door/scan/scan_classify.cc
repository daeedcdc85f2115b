#include "door/scan/scan_classify.h"

#include <algorithm>
#include <cstring>

#include "common/util/byte_chunks.h"
#include "common/util/text.h"
#include "door/scan/scan_table.h"

namespace ks {
namespace {

// Whether `text` upper-cased is `upper`.
bool SameIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (UpperChar(text[i]) != upper[i]) return false;
  return true;
}

// A string field of a header upper-cased into `out`, in whole chunks
// (byte_chunks.h) from the field's first character on: past its end but
// never past the header (checked below for the three fields); what is
// written past the text's length is overwritten or ignored by the caller.
std::string_view UpperField(const HeaderBytes& header, StrField field, std::string_view text,
                            char* out) {
  fast_bytes::UpperAscii(header.bytes().data() + field.offset + 1, text.size(), out);
  return {out, text.size()};
}

// The last chunk of a field may reach this far past the field's first
// character.
constexpr size_t ChunkedReach(StrField field) {
  return field.offset + 1 + ChunkedLength(field.capacity);
}
static_assert(ChunkedReach(MsgHeaderRec::InSender(MsgPartyRec::ShownName)) <= MsgHeaderRec::kSize);
static_assert(ChunkedReach(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName)) <=
              MsgHeaderRec::kSize);
static_assert(ChunkedReach(MsgHeaderRec::Subject) <= MsgHeaderRec::kSize);

// Whether `part` occurs in `text`; an empty part never does. `text` lies in
// a buffer readable for MessageNames::kPadding bytes past its end.
static_assert(MessageNames::kPadding >= kByteChunk);
bool Occurs(std::string_view part, std::string_view text) { return fast_bytes::Occurs(part, text); }

bool OccursInAny(std::string_view part, const MessageNames& names) {
  // A part without the separator can only match inside one field.
  if (part.find(MessageNames::kSeparator) == std::string_view::npos)
    return Occurs(part, names.upper_all);
  return Occurs(part, names.upper_from) || Occurs(part, names.upper_to) ||
         Occurs(part, names.upper_subject);
}

bool IsPersonal(const MessageNames& names, const CallerMatch& caller) {
  return SameIgnoringCase(names.to, caller.upper_name) ||
         SameIgnoringCase(names.to, caller.upper_real_name);
}

bool IsOwn(const MessageNames& names, const CallerMatch& caller) {
  return SameIgnoringCase(names.from, caller.upper_name) ||
         SameIgnoringCase(names.from, caller.upper_real_name);
}

bool IsToAll(std::string_view to) {
  size_t first = to.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  size_t last = to.find_last_not_of(' ');
  return SameIgnoringCase(to.substr(first, last - first + 1), "ALL");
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

void MessageNames::Take(const HeaderBytes& header, const CallerMatch& caller) {
  from = header.From();
  to = header.To();
  subject = header.Subject();
  if (caller.keywords.empty() && caller.filters.empty()) return;
  // In field order, each written over the chunk overflow of the one before.
  char* at = upper_;
  upper_from = UpperField(header, MsgHeaderRec::InSender(MsgPartyRec::ShownName), from, at);
  at += from.size();
  *at++ = kSeparator;
  upper_to = UpperField(header, MsgHeaderRec::InRecipient(MsgPartyRec::ShownName), to, at);
  at += to.size();
  *at++ = kSeparator;
  upper_subject = UpperField(header, MsgHeaderRec::Subject, subject, at);
  at += subject.size();
  upper_all = std::string_view(upper_, static_cast<size_t>(at - upper_));
}

uint8_t ClassifyMessage(const MessageNames& names, const CallerMatch& caller) {
  uint8_t bits = 0;
  if (IsPersonal(names, caller)) bits |= kIsPersonal;
  if (IsToAll(names.to)) bits |= kIsToAll;
  if (!caller.keywords.empty()) {
    bool hit = Occurs(caller.name, names.upper_to) || Occurs(caller.real_name, names.upper_to);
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

bool BaseMessageEligible(const HeaderBytes& header, const MessageNames& names, bool private_allowed,
                         const CallerMatch& caller) {
  if (caller.skip_own && IsOwn(names, caller)) return false;
  if (header.HasStatus(MsgHeaderRec::kDeleted) || header.HasStatus(MsgHeaderRec::kUnvalidated))
    return false;
  if (private_allowed && header.HasStatus(MsgHeaderRec::kPrivate))
    return IsPersonal(names, caller) || caller.read_any_private;
  return true;
}

bool PrivateMessageEligible(const HeaderBytes& header, const MessageNames& names, bool netmail,
                            const CallerMatch& caller) {
  if (header.HasStatus(MsgHeaderRec::kDeleted) || header.HasStatus(MsgHeaderRec::kUnvalidated))
    return false;
  if (header.HasStatus(MsgHeaderRec::kNetmail) != netmail) return false;
  return IsPersonal(names, caller) || caller.read_any_private;
}

}  // namespace ks
