// CONFRENC.DAT of later host releases: one 53-byte record per conference
// the sysop defined, in any order, found by its key character.
#pragma once

#include "common/util/record.h"

namespace ks {

struct KeyedConferenceRec : Record {
  static constexpr size_t kSize = 53;
  KeyedConferenceRec() : Record(kSize) {}
  explicit KeyedConferenceRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Key{0};  // "@", "A" .. "Z"
  static constexpr StrField Name{1, 30};
  static constexpr StrField AccessCondition{32, 20};
};

}  // namespace ks
