// <base>.SCN in the host's message directory: one 5-byte record per host
// user for one message base; host user u has record u - 1. The file is the
// host's, shared by every user and node.
#pragma once

#include "common/util/record.h"

namespace ks {

struct HostScanRec : Record {
  static constexpr size_t kSize = 5;
  HostScanRec() : Record(kSize) {}
  explicit HostScanRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField NewScan{0};   // 1 the base is selected for the user
  static constexpr LongField LastRead{1};  // date/time of the newest message he received

  // The record the door writes for a user who has none: {NewScan 1, LastRead 0}.
  static HostScanRec Fresh() {
    HostScanRec rec;
    rec.Set(NewScan, 1);
    return rec;
  }
};

}  // namespace ks
