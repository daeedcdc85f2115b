// MBASES.DAT: the host's list of message bases, 272 bytes per base, no
// header record. Record r (0, 1, ...) is the base's position in the list;
// the download's area number of a base is r + 3.
//
// The door reads a base record whole and writes it back whole, so the bytes
// no descriptor names (the host's own settings) survive unchanged.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct MsgBaseRec : Record {
  static constexpr size_t kSize = 272;
  MsgBaseRec() : Record(kSize) {}
  explicit MsgBaseRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr StrField BaseTitle{0, 40};        // may hold "|nn" and "^n" colour codes
  static constexpr StrField FileStem{41, 8};         // name of the .HDR, .DAT and .SCN files
  static constexpr StrField ReadCondition{91, 20};   // ACS to read the base
  static constexpr StrField PostCondition{112, 20};  // ACS to post in the base
  static constexpr ByteField AnonymousKind{177};     // 0 none, 1-2 anonymous, 3, 4 any name
  static constexpr WordField BaseFlags{199};         // the k... bits below
  static constexpr IntField BaseKind{201};           // 0 local, 1 and 2 networked
  static constexpr StrField OriginText{203, 50};     // origin line of networked posts
  static constexpr ByteField AddressIndex{258};      // NetAddressTable entry for origins
  static constexpr WordField BaseNumber{259};        // QWK conference; key of area lists

  // Bits of BaseFlags.
  static constexpr uint16_t kRealNamesOnly = 0x0002;   // posts show the real name
  static constexpr uint16_t kFlag0008 = 0x0008;        // read by the Blue Wave writer
  static constexpr uint16_t kPrivateAllowed = 0x0100;  // private messages exist here
  static constexpr uint16_t kForcedScan = 0x0200;      // always scanned
  static constexpr uint16_t kHasNewPosts = 0x0400;     // posted to since the host's export
  static constexpr uint16_t kAddOrigin = 0x0800;       // networked posts get tear and origin

  bool HasFlag(uint16_t bit) const { return (Get(BaseFlags) & bit) != 0; }
  // Both networked kinds are treated alike; only 0 is a local base.
  bool IsNetworked() const { return Get(BaseKind) != 0; }
};

}  // namespace ks
