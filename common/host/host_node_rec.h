// NODE<n>.DAT: the host's record of one node. Optional: a missing file leaves
// both texts empty. The door only reads it.
#pragma once

#include "common/host/host_record.h"

namespace ks {

struct HostNodeRec : HostRecord<HostNodeLayout> {
  template <class F>
  using Field = LayoutField<F, HostNodeLayout>;
  using L = HostNodeLayout;
  explicit HostNodeRec(const HostProfile& profile) : HostRecord(profile, profile.node) {}
  HostNodeRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.node, bytes) {}

  static constexpr Field<StrField> MacroEText{&L::MacroEText};  // the command macro %E
  static constexpr Field<StrField> MacroCText{&L::MacroCText};  // the command macro %C
};

}  // namespace ks
