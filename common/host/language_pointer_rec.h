// RGLNGPR.DAT: the pointers of the host's language texts (later releases, in
// place of STRING.DAT), 8 bytes each; record k points at text k in
// RGLNGTX.DAT.
#pragma once

#include "common/util/record.h"

namespace ks {

struct LanguagePointerRec : Record {
  static constexpr size_t kSize = 8;
  LanguagePointerRec() : Record(kSize) {}
  explicit LanguagePointerRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr LongField Position{0};  // 1-based byte position in RGLNGTX.DAT
  static constexpr LongField Length{4};    // bytes of the text's stored lines
};

}  // namespace ks
