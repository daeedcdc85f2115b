// The area index of a Blue Wave packet (<PacketId>.MIX): one MixRec per area
// written, in the order the areas' messages lie in the .FTI file.
#pragma once

#include "common/util/record.h"

namespace ks {

struct MixRec : Record {
  static constexpr size_t kSize = 14;
  MixRec() : Record(kSize) {}
  explicit MixRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField AreaNumber{0, 6};  // as in the .INF
  static constexpr WordField TotalMessages{6};
  static constexpr WordField PersonalMessages{8};
  static constexpr LongField FtiOffset{10};  // byte offset of the area's first FtiRec
};

}  // namespace ks
