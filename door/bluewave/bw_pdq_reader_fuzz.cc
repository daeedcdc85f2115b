// Feeds arbitrary bytes to the offline-configuration reader as a
// <PacketId>.PDQ file.
//
// The reader must stop on every input, never read outside it, and keep its
// promises: nothing for a file shorter than its header; every text free of
// control bytes and within what the door stores; a password usage of 0 to
// 3 or none; an area list only as the flags and the size allow, of tags of
// at most 8 upper-case characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "door/bluewave/bw_pdq_reader.h"
#include "door/bluewave/bw_pdq_rec.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = ks::fuzz::InputBytes(data, size);
  const std::optional<ks::OfflineConfig> config = ks::ReadOfflineConfig(file);
  Require(config.has_value() == (size >= ks::PdqHeaderRec::kSize));
  if (!config) return 0;
  for (const std::string& keyword : config->keywords) ks::fuzz::RequirePrintable(keyword, 20);
  for (const std::string& filter : config->filters) ks::fuzz::RequirePrintable(filter, 20);
  for (const std::string& macro : config->macros) ks::fuzz::RequirePrintable(macro, 76);
  ks::fuzz::RequirePrintable(config->password, 20);
  Require(!config->password_usage || *config->password_usage <= 3);
  const uint8_t flags = ks::fuzz::ByteAt(file, 676);
  const size_t records = (size - ks::PdqHeaderRec::kSize) / ks::PdqAreaRec::kSize;
  Require(config->area_tags.has_value() ==
          ((flags & ks::PdqHeaderRec::kAreaList) != 0 && records > 0));
  if (config->area_tags) {
    Require(config->area_tags->size() == std::min(records, ks::kPdqAreasMax));
    for (const std::string& tag : *config->area_tags) {
      ks::fuzz::RequirePrintable(tag, 8);
      for (char c : tag) Require(c < 'a' || c > 'z');
    }
  }
  return 0;
}
