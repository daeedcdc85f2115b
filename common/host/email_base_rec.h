// MEMAIL.DAT of later host releases: the private mail base described by one
// message-area record of 413 bytes (the layout of their MBASES.DAT records);
// only the fields the door reads are named.
#pragma once

#include "common/util/record.h"

namespace ks {

struct EmailBaseRec : Record {
  static constexpr size_t kSize = 413;
  EmailBaseRec() : Record(kSize) {}
  explicit EmailBaseRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField BaseTitle{0, 40};
  static constexpr StrField FileStem{41, 8};  // MessageDir + stem + ".HDR" / ".DAT"
};

}  // namespace ks
