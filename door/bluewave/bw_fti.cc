#include "door/bluewave/bw_fti.h"

#include <algorithm>
#include <cstring>

#include "common/host/msg_stored_line.h"
#include "common/util/date_time.h"
#include "common/util/text.h"

namespace ks {
namespace {

constexpr char kLineEnd = '\r';

// NetFlags bits carried into MsgFlags at the same position: 0, 1, 2, 4, 5,
// 6, 7, 8, 9 and 11 (bit 3, not yet sent, is shown inverted).
constexpr uint16_t kCarriedNetFlags = 0x0BF7;
constexpr uint16_t kNotYetSent = 0x0008;

// The NetDateText of a message posted on this BBS (by the door or the
// host): no network date.
constexpr std::string_view kPostedHere = "Local";

// `name` in proper case into `out`, cut to its room.
template <size_t N>
std::string_view ProperName(std::string_view name, char (&out)[N]) {
  name = name.substr(0, N);
  ProperCaseInto(name, out);
  return {out, name.size()};
}

// The date into `out` (room for 19 characters); its length.
size_t FtiDateChars(const HeaderBytes& header, FtiDateKind kind, char* out) {
  if (kind == FtiDateKind::kNetDate) {
    const std::string_view net_date = header.NetDateText();
    if (!net_date.empty() && net_date != kPostedHere) {
      std::memcpy(out, net_date.data(), net_date.size());
      return net_date.size();
    }
  }
  ShortDateTimeChars(header.PostedAt(), out);
  return kShortDateTimeLength;
}

}  // namespace

std::string FtiDateText(const HeaderBytes& header, FtiDateKind kind) {
  char text[kShortDateTimeLength];
  return std::string(text, FtiDateChars(header, kind, text));
}

uint16_t FtiMsgFlags(const HeaderBytes& header) {
  uint16_t flags = header.HasStatus(MsgHeaderRec::kPrivate) ? FtiRec::kPrivate : 0;
  if (header.HasStatus(MsgHeaderRec::kNetmail)) {
    const uint16_t net_flags = header.NetFlags();
    flags |= net_flags & kCarriedNetFlags;
    if ((net_flags & kNotYetSent) == 0) flags |= FtiRec::kUnsent;
  }
  return flags;
}

void FillFtiRec(const HeaderBytes& header, FtiDateKind kind, FtiRec* rec) {
  using F = FtiRec;
  rec->Clear();
  char name[F::From.length];
  rec->Set(F::From, ProperName(header.From(), name));
  rec->Set(F::To, ProperName(header.To(), name));
  rec->Set(F::FtiSubject, header.Subject());
  char date[kShortDateTimeLength];
  rec->Set(F::Date, std::string_view(date, FtiDateChars(header, kind, date)));
  rec->Set(F::MsgFlags, FtiMsgFlags(header));
  rec->Set(F::OrigZone, header.FromZone());
  rec->Set(F::OrigNet, header.FromNet());
  rec->Set(F::OrigNode, header.FromNode());
}

size_t PacketText(std::string_view stored, char* out) {
  if (stored.empty()) return 0;
  // Every character moves one byte to the front, so that the length byte of
  // the line after (or the end of the text) falls where the line's carriage
  // return goes: one copy of the whole text, then a carriage return at each
  // line's end, the lines as the one parser of stored lines finds them.
  std::memcpy(out, stored.data() + 1, stored.size() - 1);
  return WalkStoredLines(
      stored, [out](size_t offset, size_t length) { out[offset + length - 1] = kLineEnd; });
}

}  // namespace ks
