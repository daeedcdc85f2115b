// CONFRENC.DAT: the host's conferences, in DataPath; record 0 of 1674 bytes is
// 27 entries of 62 bytes, one per conference character from code 40h
// (entry 0) through "A" (entry 1) to "Z" (entry 26).
//
// Each entry begins with the conference's access condition as a
// length-prefixed string; the length byte is honoured up to the end of the
// entry. The rest of an entry is the host's and is not read.
#pragma once

#include "common/util/record.h"

namespace ks {

struct ConferenceRec : Record {
  static constexpr size_t kSize = 1674;
  static constexpr size_t kEntries = 27;
  static constexpr size_t kEntrySize = 62;
  static constexpr unsigned char kFirstCode = 0x40;  // entry 0
  static constexpr unsigned char kLastCode = 0x5A;   // "Z", entry 26
  ConferenceRec() : Record(kSize) {}
  explicit ConferenceRec(std::string_view bytes) : Record(kSize, bytes) {}

  // True for the characters that have an entry.
  static constexpr bool HasEntry(unsigned char code) {
    return code >= kFirstCode && code <= kLastCode;
  }
  // The access condition of entry 0..26.
  static constexpr StrField AccessCondition(size_t entry) {
    return {kEntrySize * entry, kEntrySize - 1};
  }
};

}  // namespace ks
