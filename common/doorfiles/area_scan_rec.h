// <n>.SCN in the scan directory: door user n's own area selection, 3 bytes
// per base, no header, in the order the bases were first seen. The door
// writes at most one record per base number and never removes one (the
// maintenance utility drops records of bases that are gone).
#pragma once

#include "common/util/record.h"

namespace ks {

struct AreaScanRec : Record {
  static constexpr size_t kSize = 3;
  AreaScanRec() : Record(kSize) {}
  explicit AreaScanRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr WordField BaseNumber{0};  // BaseNumber of the base's MsgBaseRec
  static constexpr ByteField Selected{2};    // 1 selected, 0 not

  static AreaScanRec Of(uint16_t base_number, bool selected) {
    AreaScanRec rec;
    rec.Set(BaseNumber, base_number);
    rec.Set(Selected, selected ? 1 : 0);
    return rec;
  }
};

}  // namespace ks
