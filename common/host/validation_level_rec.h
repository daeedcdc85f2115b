// The host's validation levels, which the V access condition reads.
//
// VALIDATE.DAT (later releases): 134-byte records in any order, one per
// level, found by key; the key "!" is the level of new users. Earlier
// releases keep 26 entries of 55 bytes ("A" to "Z") inside RENEGADE.DAT
// instead, at an offset that differs by release.
#pragma once

#include "common/util/record.h"

namespace ks {

struct ValidationLevelRec : Record {
  static constexpr size_t kSize = 134;
  static constexpr char kNewUserKey = '!';
  ValidationLevelRec() : Record(kSize) {}
  explicit ValidationLevelRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Key{0};
  static constexpr StrField Description{2, 30};
  static constexpr ByteField NewSecurityLevel{112};
};

// The table of validation entries inside RENEGADE.DAT.
struct ValidationTable {
  static constexpr size_t kEntries = 26;  // "A" to "Z"
  static constexpr size_t kEntrySize = 55;
  static constexpr size_t kOffsetA = 7031;  // the first layout's RENEGADE.DAT
  static constexpr size_t kOffsetB = 7033;  // the Y2K releases' RENEGADE.DAT

  // The new security level of entry 0..25 of the table at `table_offset`.
  static constexpr ByteField NewSecurityLevel(size_t table_offset, size_t entry) {
    return {table_offset + kEntrySize * entry + 26};
  }
};

}  // namespace ks
