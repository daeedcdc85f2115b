// <base>.HDR and EMAIL.HDR: one 326-byte header per message, in posting
// order; a message's index is its record number (0-based). The header names
// its text in the .DAT file beside it by position and length.
//
// A header holds two 122-byte parties, the sender at offset 0 and the
// recipient at 122. Headers are read whole and written whole; the bytes no
// descriptor names (reply link and count, the host's reserved bytes) are
// carried through unchanged.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct MsgPartyRec : Record {
  static constexpr size_t kSize = 122;
  MsgPartyRec() : Record(kSize) {}
  explicit MsgPartyRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField AnonMark{0};      // 0 not anonymous; the tossers write 1, 4, 5
  static constexpr WordField UserNumber{1};    // host user number, 0 when unknown
  static constexpr StrField ShownName{3, 36};  // the name compared and copied into packets
  static constexpr StrField RealName{40, 36};
  static constexpr StrField LogonName{77, 36};
  static constexpr WordField Zone{114};  // network address
  static constexpr WordField Net{116};
  static constexpr WordField Node{118};
  static constexpr WordField Point{120};
};

struct MsgHeaderRec : Record {
  static constexpr size_t kSize = 326;
  MsgHeaderRec() : Record(kSize) {}
  explicit MsgHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField SenderBytes{0, MsgPartyRec::kSize};
  static constexpr BytesField RecipientBytes{122, MsgPartyRec::kSize};
  static constexpr LongField TextStart{244};   // 1-based byte position in the .DAT file
  static constexpr WordField TextLength{248};  // bytes of stored lines
  // Reply link at 250: the distance from the replied-to message to this one
  // (their record numbers). The door writes no reply links: 0.
  static constexpr WordField ReplyLink{250};
  static constexpr LongField PostedAt{252};    // seconds since 1970, local time
  static constexpr ByteField WeekDay{256};     // of PostedAt, 0 = Sunday
  static constexpr ByteField StatusBits{257};  // the k... bits below; others carried
  static constexpr StrField Subject{260, 40};
  static constexpr StrField NetDateText{301, 19};  // "Local" for the door's posts
  static constexpr WordField NetFlags{322};        // netmail attributes (Blue Wave)

  // Bits of StatusBits.
  static constexpr uint8_t kDeleted = 0x01;
  static constexpr uint8_t kUnvalidated = 0x04;  // not yet released by the sysop
  static constexpr uint8_t kNetmail = 0x20;      // e-mail base: netmail, else private mail
  static constexpr uint8_t kPrivate = 0x40;

  // A field of the sender's or the recipient's part, for Get and Set on the
  // header itself: header.Get(MsgHeaderRec::InSender(MsgPartyRec::ShownName)).
  template <typename Field>
  static constexpr Field InSender(Field field) {
    field.offset += SenderBytes.offset;
    return field;
  }
  template <typename Field>
  static constexpr Field InRecipient(Field field) {
    field.offset += RecipientBytes.offset;
    return field;
  }

  MsgPartyRec Sender() const { return MsgPartyRec(Get(SenderBytes)); }
  MsgPartyRec Recipient() const { return MsgPartyRec(Get(RecipientBytes)); }
  void SetSender(const MsgPartyRec& party) { Set(SenderBytes, party.view()); }
  void SetRecipient(const MsgPartyRec& party) { Set(RecipientBytes, party.view()); }

  bool HasStatus(uint8_t bit) const { return (Get(StatusBits) & bit) != 0; }
};

// The new-message test: a message is new for a caller when it was posted
// after his last-read pointer of the base (a PostedAt value), compared as
// signed 32-bit numbers. Posted exactly at the pointer is not new.
inline bool IsNewMessage(const MsgHeaderRec& header, int32_t last_read) {
  return header.Get(MsgHeaderRec::PostedAt) > last_read;
}

}  // namespace ks
