// A message header read in place, in the block the scan read it into: the
// fields the scan needs, decoded through MsgHeaderRec's descriptors and the
// record codec's rules (little-endian numbers; a string's length byte held to
// its capacity), without copying the 326 bytes.
//
// Only whole headers are read in place: a view shorter than a header is no
// header and reads as one of zero bytes (every number 0, every text empty),
// and bytes past the header are never looked at. Every field the view reads
// lies inside the header (checked when compiled), so no length byte, however
// large, reaches outside it.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/util/record.h"

namespace ks {
namespace header_bytes {

constexpr bool InHeader(size_t offset, size_t length) {
  return offset <= MsgHeaderRec::kSize && length <= MsgHeaderRec::kSize - offset;
}
constexpr bool InHeader(StrField field) { return InHeader(field.offset, 1 + field.capacity); }
static_assert(InHeader(MsgHeaderRec::PostedAt.offset, 4) &&
              InHeader(MsgHeaderRec::TextStart.offset, 4) &&
              InHeader(MsgHeaderRec::TextLength.offset, 2) &&
              InHeader(MsgHeaderRec::StatusBits.offset, 1));
static_assert(InHeader(MsgHeaderRec::NetFlags.offset, 2) &&
              InHeader(MsgHeaderRec::InSender(MsgPartyRec::Zone).offset, 2) &&
              InHeader(MsgHeaderRec::InSender(MsgPartyRec::Net).offset, 2) &&
              InHeader(MsgHeaderRec::InSender(MsgPartyRec::Node).offset, 2) &&
              InHeader(MsgHeaderRec::NetDateText));
static_assert(InHeader(MsgHeaderRec::InSender(MsgPartyRec::ShownName)) &&
              InHeader(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName)) &&
              InHeader(MsgHeaderRec::Subject));

}  // namespace header_bytes

class HeaderBytes {
 public:
  // The header at the start of `bytes`.
  explicit HeaderBytes(std::string_view bytes)
      : bytes_(bytes.size() >= MsgHeaderRec::kSize ? bytes.substr(0, MsgHeaderRec::kSize)
                                                   : ZeroHeader()) {}

  int32_t PostedAt() const { return Get(MsgHeaderRec::PostedAt); }
  int32_t TextStart() const { return Get(MsgHeaderRec::TextStart); }
  uint16_t TextLength() const { return Get(MsgHeaderRec::TextLength); }
  bool HasStatus(uint8_t bit) const { return (Get(MsgHeaderRec::StatusBits) & bit) != 0; }
  std::string_view From() const { return Get(kFrom); }
  std::string_view To() const { return Get(kTo); }
  std::string_view Subject() const { return Get(MsgHeaderRec::Subject); }
  std::string_view NetDateText() const { return Get(MsgHeaderRec::NetDateText); }
  uint16_t NetFlags() const { return Get(MsgHeaderRec::NetFlags); }
  // The sender's network address.
  uint16_t FromZone() const { return Get(MsgHeaderRec::InSender(MsgPartyRec::Zone)); }
  uint16_t FromNet() const { return Get(MsgHeaderRec::InSender(MsgPartyRec::Net)); }
  uint16_t FromNode() const { return Get(MsgHeaderRec::InSender(MsgPartyRec::Node)); }

  // The whole header: always MsgHeaderRec::kSize bytes.
  std::string_view bytes() const { return bytes_; }

 private:
  static constexpr StrField kFrom = MsgHeaderRec::InSender(MsgPartyRec::ShownName);
  static constexpr StrField kTo = MsgHeaderRec::InRecipient(MsgPartyRec::ShownName);

  static std::string_view ZeroHeader() {
    static constexpr char kZero[MsgHeaderRec::kSize] = {};
    return {kZero, sizeof kZero};
  }
  const uint8_t* At(size_t offset) const {
    return reinterpret_cast<const uint8_t*>(bytes_.data()) + offset;
  }
  uint8_t Get(ByteField field) const { return *At(field.offset); }
  uint16_t Get(WordField field) const { return DecodeWord(At(field.offset)); }
  int32_t Get(LongField field) const { return static_cast<int32_t>(DecodeLong(At(field.offset))); }
  std::string_view Get(StrField field) const {
    size_t length = *At(field.offset);
    if (length > field.capacity) length = field.capacity;
    return {bytes_.data() + field.offset + 1, length};
  }

  std::string_view bytes_;
};

// The new-message test of msg_header_rec.h on a header in place.
inline bool IsNewMessage(const HeaderBytes& header, int32_t last_read) {
  return header.PostedAt() > last_read;
}

}  // namespace ks
