// The reply list of a Blue Wave reply packet, <PacketId>.UPL: a header of
// 256 bytes, then one record per reply of the length the header gives.
//
// The layout is the published one of the upload-record kind; the door reads
// the fields named here and no others. Text fields are character arrays
// ending at the first zero byte (bw_reply_field.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct UplHeaderRec : Record {
  static constexpr size_t kSize = 256;
  UplHeaderRec() : Record(kSize) {}
  explicit UplHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr WordField UplHeaderLength{112};  // byte offset of the first UplRec
  static constexpr WordField UplRecordLength{114};  // size of each UplRec
  static constexpr BytesField ReaderTear{204, 16};  // the reader's short name
};

struct UplRec : Record {
  // The door holds at most kSize bytes of a record; the last field it reads
  // ends at kReadEnd, so a shorter record cannot be read.
  static constexpr size_t kSize = 320;
  static constexpr size_t kReadEnd = 198;
  UplRec() : Record(kSize) {}
  explicit UplRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField From{0, 36};
  static constexpr BytesField To{36, 36};
  static constexpr BytesField UplSubject{72, 72};
  static constexpr WordField DestZone{144};
  static constexpr WordField DestNet{146};
  static constexpr WordField DestNode{148};
  static constexpr WordField DestPoint{150};
  static constexpr WordField MessageAttr{152};  // the kInactive bit and the reader's own
  static constexpr WordField NetmailAttr{154};  // the netmail options asked for
  static constexpr LongField WrittenAt{156};    // seconds since 1970 the reader wrote it; 0 none
  static constexpr BytesField TextFileName{164, 13};
  static constexpr BytesField UplEchoTag{177, 21};

  // Bits of MessageAttr.
  static constexpr uint16_t kInactive = 0x0001;  // the caller withdrew the reply
  static constexpr uint16_t kPrivate = 0x0002;
};

}  // namespace ks
