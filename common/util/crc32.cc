#include "common/util/crc32.h"

#include <algorithm>

namespace ks {

namespace crc32 {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

// Constant-initialised: the table sits in the program's initialised data and
// is ready before any code runs.
constinit const std::array<uint32_t, 256> kTable = MakeTable();

uint32_t Update(std::string_view bytes, uint32_t crc) {
  for (char c : bytes) crc = Update(static_cast<uint8_t>(c), crc);
  return crc;
}

}  // namespace crc32

uint32_t TextHash(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), 255));
  uint32_t crc = crc32::Update(static_cast<uint8_t>(text.size()), crc32::kInitial);
  crc = crc32::Update(text, crc);
  return (crc & 0xFF) * 0x01010101u;
}

uint32_t TextBlockCrc(std::string_view block) { return crc32::Update(block, crc32::kInitial); }

}  // namespace ks
