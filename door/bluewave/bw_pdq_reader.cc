/*
 * Turns the bytes of a .PDQ file into an OfflineConfig. Each text of the header goes through
 * ReplyFieldPrintable, then the flags give the switches and decide whether the area records behind
 * the header are read. The size check comes first, so the later subtraction of the header size
 * cannot wrap below zero.
 */
#include "door/bluewave/bw_pdq_reader.h"

#include <algorithm>

#include "common/util/text.h"
#include "door/bluewave/bw_pdq_rec.h"
#include "door/bluewave/bw_reply_field.h"

namespace ks {

namespace {

// Each limit is below the width of its field (21 or 78 bytes), so a field filled to its end is
// still cut.
constexpr size_t kKeywordMax = 20;
constexpr size_t kMacroMax = 76;
constexpr size_t kPasswordMax = 20;
constexpr size_t kTagMax = 8;
constexpr uint8_t kLastPasswordUsage = 3;

}  // namespace

std::optional<OfflineConfig> ReadOfflineConfig(std::string_view bytes) {
  if (bytes.size() < PdqHeaderRec::kSize) return std::nullopt;
  const PdqHeaderRec header(bytes);
  OfflineConfig config;
  for (int k = 0; k < PdqHeaderRec::kKeywords; ++k) {
    config.keywords[static_cast<size_t>(k)] =
        ReplyFieldPrintable(header.Get(PdqHeaderRec::PdqKeyword(k)), kKeywordMax);
  }
  for (int k = 0; k < PdqHeaderRec::kFilters; ++k) {
    config.filters[static_cast<size_t>(k)] =
        ReplyFieldPrintable(header.Get(PdqHeaderRec::PdqFilter(k)), kKeywordMax);
  }
  for (int m = 1; m <= PdqHeaderRec::kMacros; ++m) {
    config.macros[static_cast<size_t>(m - 1)] =
        ReplyFieldPrintable(header.Get(PdqHeaderRec::PdqMacro(m)), kMacroMax);
  }
  config.password = ReplyFieldPrintable(header.Get(PdqHeaderRec::PdqPassword), kPasswordMax);
  const uint8_t usage = header.Get(PdqHeaderRec::PdqPasswordType);
  // A value such as 200 leaves the usage unset, which keeps it distinct from a real 0.
  if (usage <= kLastPasswordUsage) config.password_usage = usage;
  const uint16_t flags = header.Get(PdqHeaderRec::PdqFlags) & 0xFF;
  config.hotkeys = (flags & PdqHeaderRec::kHotkeys) != 0;
  config.expert = (flags & PdqHeaderRec::kExpert) != 0;
  config.skip_own_messages = (flags & PdqHeaderRec::kSkipOwnMessages) != 0;

  // The division drops a partial record: 706 bytes leave 28 after the header, which is one record.
  const size_t areas =
      std::min((bytes.size() - PdqHeaderRec::kSize) / PdqAreaRec::kSize, kPdqAreasMax);
  if ((flags & PdqHeaderRec::kAreaList) != 0 && areas > 0) {
    std::vector<std::string> tags;
    tags.reserve(areas);
    for (size_t i = 0; i < areas; ++i) {
      const PdqAreaRec area(bytes.substr(PdqHeaderRec::kSize + i * PdqAreaRec::kSize));
      tags.push_back(UpperCase(ReplyFieldPrintable(area.Get(PdqAreaRec::PdqEchoTag), kTagMax)));
    }
    config.area_tags = std::move(tags);
  }
  return config;
}

}  // namespace ks
