// The offline configuration of a Blue Wave reply packet, <PacketId>.PDQ: a
// header of 678 bytes, then one 21-byte echo tag per area the caller wants.
// Text fields are character arrays ending at the first zero byte
// (bw_reply_field.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct PdqHeaderRec : Record {
  static constexpr size_t kSize = 678;
  static constexpr int kKeywords = 10;
  static constexpr int kFilters = 10;
  static constexpr int kMacros = 3;
  PdqHeaderRec() : Record(kSize) {}
  explicit PdqHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField PdqPassword{654, 21};
  static constexpr ByteField PdqPasswordType{675};  // the values of PasswordUsage
  static constexpr WordField PdqFlags{676};         // the k... bits of its low byte

  // Keyword k, filter k (0..9) and macro m (1..3).
  static constexpr BytesField PdqKeyword(int k) {
    return BytesField{21 * static_cast<size_t>(k), 21};
  }
  static constexpr BytesField PdqFilter(int k) {
    return BytesField{210 + 21 * static_cast<size_t>(k), 21};
  }
  static constexpr BytesField PdqMacro(int m) {
    return BytesField{420 + 78 * static_cast<size_t>(m - 1), 78};
  }

  // Bits of PdqFlags; the high byte is not read.
  static constexpr uint16_t kHotkeys = 0x01;
  static constexpr uint16_t kExpert = 0x02;
  static constexpr uint16_t kAreaList = 0x04;  // the area records follow
  static constexpr uint16_t kSkipOwnMessages = 0x10;
};

// One area the caller wants, from offset 678 on.
struct PdqAreaRec : Record {
  static constexpr size_t kSize = 21;
  explicit PdqAreaRec(std::string_view bytes) : Record(kSize, bytes) {}
  static constexpr BytesField PdqEchoTag{0, 21};
};

}  // namespace ks
