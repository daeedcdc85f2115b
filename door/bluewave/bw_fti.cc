#include "door/bluewave/bw_fti.h"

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

}  // namespace

std::string FtiDateText(const MsgHeaderRec& header, FtiDateKind kind) {
  if (kind == FtiDateKind::kNetDate) {
    std::string net_date = header.Get(MsgHeaderRec::NetDateText);
    if (!net_date.empty() && net_date != kPostedHere) return net_date;
  }
  return ShortDateTimeText(header.Get(MsgHeaderRec::PostedAt));
}

uint16_t FtiMsgFlags(const MsgHeaderRec& header) {
  uint16_t flags = header.HasStatus(MsgHeaderRec::kPrivate) ? FtiRec::kPrivate : 0;
  if (header.HasStatus(MsgHeaderRec::kNetmail)) {
    const uint16_t net_flags = header.Get(MsgHeaderRec::NetFlags);
    flags |= net_flags & kCarriedNetFlags;
    if ((net_flags & kNotYetSent) == 0) flags |= FtiRec::kUnsent;
  }
  return flags;
}

FtiRec FtiRecOf(const MsgHeaderRec& header, FtiDateKind kind) {
  using F = FtiRec;
  using H = MsgHeaderRec;
  F rec;
  rec.Set(F::From, ProperCase(header.Get(H::InSender(MsgPartyRec::ShownName))));
  rec.Set(F::To, ProperCase(header.Get(H::InRecipient(MsgPartyRec::ShownName))));
  rec.Set(F::FtiSubject, header.Get(H::Subject));
  rec.Set(F::Date, FtiDateText(header, kind));
  rec.Set(F::MsgFlags, FtiMsgFlags(header));
  rec.Set(F::OrigZone, header.Get(H::InSender(MsgPartyRec::Zone)));
  rec.Set(F::OrigNet, header.Get(H::InSender(MsgPartyRec::Net)));
  rec.Set(F::OrigNode, header.Get(H::InSender(MsgPartyRec::Node)));
  return rec;
}

size_t AppendPacketText(std::string_view stored, std::string* out) {
  const size_t start = out->size();
  // Each line moves one byte to the front, its length byte becoming the
  // carriage return after it: the text keeps its size.
  out->resize(start + stored.size());
  char* to = out->data() + start;
  const size_t taken = WalkStoredLines(stored, [&](size_t offset, size_t length) {
    std::memcpy(to, stored.data() + offset, length);
    to += length;
    *to++ = kLineEnd;
  });
  out->resize(start + taken);
  return taken;
}

}  // namespace ks
