// EXTENDED.DAT of earlier host releases: one line of an extended file
// description per 51-byte record (a string of 50).
#pragma once

#include "common/util/record.h"

namespace ks {

struct ExtendedLineRec : Record {
  static constexpr size_t kSize = 51;
  ExtendedLineRec() : Record(kSize) {}
  explicit ExtendedLineRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField Text{0, 50};
};

}  // namespace ks
