/*
 * Converts by shifting with the binary digit count; whole numbers of up to 24 digits survive the
 * round trip exactly.
 */
#include "door/qwk/mbf.h"

#include <bit>

namespace ks {

MbfSingle EncodeMbfSingle(uint32_t value) {
  if (value == 0) return {0, 0, 0, 0};
  const int digits = std::bit_width(value);
  // For 5, digits is 3 and mantissa A00000h, which gives the bytes 00 00 20 83.
  const uint32_t mantissa = digits <= 24 ? value << (24 - digits) : value >> (digits - 24);
  return {static_cast<uint8_t>(mantissa & 0xFF), static_cast<uint8_t>((mantissa >> 8) & 0xFF),
          static_cast<uint8_t>((mantissa >> 16) & 0x7F), static_cast<uint8_t>(128 + digits)};
}

uint32_t DecodeMbfSingle(const MbfSingle& bytes) {
  if (bytes[3] == 0) return 0;
  const int digits = bytes[3] - 128;
  if (digits <= 0) return 0;  // below one
  // Puts back the top 1 bit that encoding masked off.
  const uint32_t mantissa = bytes[0] | (bytes[1] << 8) | ((bytes[2] | 0x80u) << 16);
  // Too large for 32 bits, so the result saturates.
  if (digits > 32) return UINT32_MAX;
  return digits <= 24 ? mantissa >> (24 - digits)
                      : static_cast<uint32_t>(static_cast<uint64_t>(mantissa) << (digits - 24));
}

}  // namespace ks
