// Microsoft Binary Format single-precision numbers, as the QWK index files
// hold their block numbers.
//
// Four bytes: the 24-bit mantissa low byte, middle byte, high byte, then the
// exponent. The exponent byte is 128 + the number of binary digits of the
// value; the mantissa is the value shifted so that its top bit is bit 23,
// and that top bit (always 1) is replaced by the sign, 0 for the positive
// numbers written here. Zero is four zero bytes. A value with more than 24
// binary digits keeps its top 24 (the format's precision).
#pragma once

#include <array>
#include <cstdint>

namespace ks {

using MbfSingle = std::array<uint8_t, 4>;

MbfSingle EncodeMbfSingle(uint32_t value);

// The value of a non-negative MBF single, cut to a whole number (for
// readers of index files and for tests).
uint32_t DecodeMbfSingle(const MbfSingle& bytes);

}  // namespace ks
