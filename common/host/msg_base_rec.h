// MBASES.DAT: the host's list of message bases, one record per base, no
// header record. Record r (0, 1, ...) is the base's position in the list;
// the download's area number of a base is r + 3. Later host generations
// describe the e-mail base with a record of the same layout in MEMAIL.DAT.
//
// The door reads a base record whole and writes it back whole, so the bytes
// no descriptor names (the host's own settings) survive unchanged. The bits
// of BaseFlags are named by meaning: which bit holds each depends on the
// generation, and the bits the door does not name are copied through.
#pragma once

#include <cstdint>

#include "common/host/host_record.h"

namespace ks {

struct MsgBaseRec : HostRecord<MsgBaseLayout> {
  template <class F>
  using Field = LayoutField<F, MsgBaseLayout>;
  using L = MsgBaseLayout;
  explicit MsgBaseRec(const HostProfile& profile) : HostRecord(profile, profile.base) {}
  MsgBaseRec(const HostProfile& profile, std::string_view bytes)
      : HostRecord(profile, profile.base, bytes) {}

  // may hold "|nn" and "^n" colour codes
  static constexpr Field<StrField> BaseTitle{&L::BaseTitle};
  static constexpr Field<StrField> FileStem{&L::FileStem};  // the .HDR, .DAT and .SCN files
  static constexpr Field<StrField> ReadCondition{&L::ReadCondition};  // ACS to read the base
  static constexpr Field<StrField> PostCondition{&L::PostCondition};  // ACS to post in the base
  // 0 none, 1-2 anonymous, 3, 4 any name
  static constexpr Field<ByteField> AnonymousKind{&L::AnonymousKind};
  static constexpr Field<WordField> BaseFlags{&L::BaseFlags};        // bits by generation
  static constexpr Field<IntField> BaseKind{&L::BaseKind};           // 0 local, else networked
  static constexpr Field<StrField> OriginText{&L::OriginText};       // origin of networked posts
  static constexpr Field<ByteField> AddressIndex{&L::AddressIndex};  // for origins
  static constexpr Field<WordField> BaseNumber{&L::BaseNumber};      // QWK conference; list key

  static constexpr MsgBaseFlag kRealNamesOnly = MsgBaseFlag::kRealNamesOnly;
  static constexpr MsgBaseFlag kInternetArea = MsgBaseFlag::kInternetArea;
  static constexpr MsgBaseFlag kPrivateAllowed = MsgBaseFlag::kPrivateAllowed;
  static constexpr MsgBaseFlag kForcedScan = MsgBaseFlag::kForcedScan;
  static constexpr MsgBaseFlag kHasNewPosts = MsgBaseFlag::kHasNewPosts;
  static constexpr MsgBaseFlag kAddOrigin = MsgBaseFlag::kAddOrigin;

  // The bit of BaseFlags that holds `flag` in this generation.
  uint16_t FlagBit(MsgBaseFlag flag) const { return layout().flag_bits[static_cast<int>(flag)]; }
  bool HasFlag(MsgBaseFlag flag) const { return (Get(BaseFlags) & FlagBit(flag)) != 0; }
  void SetFlag(MsgBaseFlag flag, bool on) {
    const uint16_t flags = Get(BaseFlags);
    Set(BaseFlags, static_cast<uint16_t>(on ? flags | FlagBit(flag) : flags & ~FlagBit(flag)));
  }
  // Every networked kind (echo, net, QWK network) is treated alike; only 0
  // is a local base.
  bool IsNetworked() const { return Get(BaseKind) != 0; }
};

}  // namespace ks
