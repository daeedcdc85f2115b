// SCHEME.DAT: the host's colour schemes, 231 bytes each. A user's scheme is
// record ColorScheme - 1; a missing one leaves every slot attribute 0.
#pragma once

#include "common/util/record.h"

namespace ks {

struct ColorSchemeRec : Record {
  static constexpr size_t kSize = 231;
  static constexpr int kSlots = 10;
  ColorSchemeRec() : Record(kSize) {}
  explicit ColorSchemeRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField FirstAttribute{31};

  // The text attribute of colour slot n (0..9), the ^n code.
  static constexpr ByteField Attribute(int n) {
    return ByteAt(FirstAttribute, static_cast<size_t>(n));
  }
};

}  // namespace ks
