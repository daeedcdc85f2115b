// The CRC-32 routines of the duplicate database (DUPES.KS).
//
// The register runs over the reflected polynomial 0xEDB88320, starts at
// 0xFFFFFFFF and is never inverted at the end: the values stored in DUPES.KS
// are the bare register (or, for a text hash, its low byte), so they must be
// made exactly this way for records written by earlier sessions to match.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ks {

namespace crc32 {

// The register before the first byte.
inline constexpr uint32_t kInitial = 0xFFFFFFFF;

// The standard table of the reflected polynomial, built at compile time.
extern const std::array<uint32_t, 256> kTable;

// One byte into the register: (crc shr 8) xor T[(crc xor byte) and FFh].
inline uint32_t Update(uint8_t byte, uint32_t crc) {
  return (crc >> 8) ^ kTable[(crc ^ byte) & 0xFF];
}

// Every byte of `bytes` into the register, in order.
uint32_t Update(std::string_view bytes, uint32_t crc);

}  // namespace crc32

// The text hash of a length-prefixed string: the register after its length
// byte and its characters, of which only the low byte b is kept, spread over
// all four bytes (b x 01010101h). Only 256 values exist, so different texts
// often share a hash; that is the stored format. A text longer than 255
// characters is hashed as the 255 a string holds.
uint32_t TextHash(std::string_view text);

// The CRC of a message's text block as stored (each line's length byte and
// characters, in order): the full register after every byte, not inverted.
uint32_t TextBlockCrc(std::string_view block);

}  // namespace ks
