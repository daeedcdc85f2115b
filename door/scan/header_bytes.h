// A message header read in place, in the block the scan read it into: the
// fields the scan needs, decoded through MsgHeaderRec's descriptors and the
// record codec's rules (little-endian numbers; a string's length byte held to
// its capacity), without copying the 326 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/util/record.h"

namespace ks {

class HeaderBytes {
 public:
  // `bytes` holds one whole header (MsgHeaderRec::kSize bytes).
  explicit HeaderBytes(std::string_view bytes) : bytes_(bytes) {}

  int32_t PostedAt() const {
    return static_cast<int32_t>(DecodeLong(At(MsgHeaderRec::PostedAt.offset)));
  }
  int32_t TextStart() const {
    return static_cast<int32_t>(DecodeLong(At(MsgHeaderRec::TextStart.offset)));
  }
  uint16_t TextLength() const { return DecodeWord(At(MsgHeaderRec::TextLength.offset)); }
  bool HasStatus(uint8_t bit) const { return (*At(MsgHeaderRec::StatusBits.offset) & bit) != 0; }
  std::string_view From() const { return Text(MsgHeaderRec::InSender(MsgPartyRec::ShownName)); }
  std::string_view To() const { return Text(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName)); }
  std::string_view Subject() const { return Text(MsgHeaderRec::Subject); }

  // The whole header.
  std::string_view bytes() const { return bytes_; }

 private:
  const uint8_t* At(size_t offset) const {
    return reinterpret_cast<const uint8_t*>(bytes_.data()) + offset;
  }
  std::string_view Text(StrField field) const {
    size_t length = *At(field.offset);
    if (length > field.capacity) length = field.capacity;
    return bytes_.substr(field.offset + 1, length);
  }

  std::string_view bytes_;
};

// The new-message test of msg_header_rec.h on a header in place.
inline bool IsNewMessage(const HeaderBytes& header, int32_t last_read) {
  return header.PostedAt() > last_read;
}

}  // namespace ks
