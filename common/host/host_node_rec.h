// NODE<n>.DAT: the host's record of one node, 948 bytes. Optional: a missing
// file leaves both texts empty.
#pragma once

#include "common/util/record.h"

namespace ks {

struct HostNodeRec : Record {
  static constexpr size_t kSize = 948;
  HostNodeRec() : Record(kSize) {}
  explicit HostNodeRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField MacroEText{924, 10};  // the command macro %E
  static constexpr StrField MacroCText{935, 12};  // the command macro %C
};

}  // namespace ks
