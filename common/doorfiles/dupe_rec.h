// DUPES.KS: the fingerprints of the replies posted by every node, 45-byte
// records without a header, oldest first.
//
// A fingerprint is made from the header that a tosser has filled for posting.
// The record is first filled with FFh bytes and then its fields are set, so
// the bytes of Source behind its text stay FFh. Two records are equal when
// their first 32 bytes (FromHash to DestAddress) are equal; Source is not
// compared. The names and the area tag go in as text hashes (crc32.h), of
// which only 256 values exist: names that differ but share a hash count as
// equal when everything else agrees. The text goes in as the CRC of its
// stored lines, so replies that differ in their text differ.
//
// The two kinds differ in what makes them the same reply again:
//   - Blue Wave: PostedAt is the moment the reader wrote the reply (the
//     upload record's seconds since 1970), or the toss time when it gives
//     none.
//   - QWK: PostedAt is the moment the reader wrote the reply (its header's
//     Date and Time).
// Either way the same packet uploaded again in a later visit is known; the
// posted header keeps the moment of the toss.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/host/msg_header_rec.h"
#include "common/util/record.h"

namespace ks {

struct DupeRec : Record {
  static constexpr size_t kSize = 45;
  static constexpr size_t kKeySize = 32;  // the bytes two records are compared by
  DupeRec();                              // every byte FFh
  explicit DupeRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr LongField FromHash{0};     // text hash of Sender.ShownName
  static constexpr LongField ToHash{4};       // text hash of Recipient.ShownName
  static constexpr LongField SubjectHash{8};  // text hash of Subject
  // Blue Wave: text hash of the upload record's area tag. QWK: the conference
  // (base number) the reply is addressed to, zero-extended; 0 for e-mail.
  static constexpr LongField AreaKey{12};
  static constexpr LongField BodyCrc{16};      // TextBlockCrc of the reply's stored lines
  static constexpr LongField PostedAt{20};     // when the reader wrote the reply
  static constexpr WordField DestAddress{24};  // 4 words: recipient's zone net node point
  static constexpr StrField Source{32, 12};    // "QWK", or empty for Blue Wave

  // Word i of DestAddress: 0 zone, 1 net, 2 node, 3 point.
  static constexpr WordField DestAddressPart(int i) {
    return WordAt(DestAddress, static_cast<size_t>(i));
  }

  // The compared bytes.
  std::string_view Key() const { return view().substr(0, kKeySize); }
};

// The fingerprint of a QWK reply posted with `header` into the base whose
// number is `conference` (0 for e-mail), written by the reader at
// `written_at` (seconds since 1970), whose text is `text_block` (stored
// lines: each line's length byte and characters).
DupeRec QwkDupeRec(const MsgHeaderRec& header, uint16_t conference, int32_t written_at,
                   std::string_view text_block);

// The fingerprint of a Blue Wave reply posted with `header`, named in the
// upload record with `area_tag`, written by the reader at `written_at`
// (seconds since 1970), whose loaded text is `text_block` (stored lines:
// each line's length byte and characters).
DupeRec BlueWaveDupeRec(const MsgHeaderRec& header, std::string_view area_tag, int32_t written_at,
                        std::string_view text_block);

}  // namespace ks
