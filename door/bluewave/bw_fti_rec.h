// The message index of a Blue Wave packet (<PacketId>.FTI): one FtiRec per
// message, grouped by area in .MIX order, each naming its text in the .DAT.
#pragma once

#include <cstdint>

#include "common/util/record.h"

namespace ks {

struct FtiRec : Record {
  static constexpr size_t kSize = 186;
  FtiRec() : Record(kSize) {}
  explicit FtiRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField From{0, 36};
  static constexpr BytesField To{36, 36};
  static constexpr BytesField FtiSubject{72, 72};
  static constexpr BytesField Date{144, 20};
  static constexpr WordField MsgNumber{164};
  static constexpr WordField ReplyTo{166};
  static constexpr WordField ReplyAt{168};
  static constexpr LongField TextOffset{170};
  static constexpr LongField FtiTextLength{174};
  static constexpr WordField MsgFlags{178};
  static constexpr WordField OrigZone{180};
  static constexpr WordField OrigNet{182};
  static constexpr WordField OrigNode{184};

  // Bits of MsgFlags.
  static constexpr uint16_t kPrivate = 0x0001;
  static constexpr uint16_t kUnsent = 0x0008;  // netmail not yet sent
};

}  // namespace ks
