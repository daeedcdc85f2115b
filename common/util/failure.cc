/*
 * Reduces a source position to two 16-bit numbers and throws them with the error number.
 * RaiseFailure's default argument is evaluated at the call, so the caller's place is reported.
 */
#include "common/util/failure.h"

#include <cstdio>
#include <string_view>

namespace ks {

namespace {

// Takes each byte from its highest bit down, with polynomial 1021h and a register starting at 0.
uint16_t Crc16(std::string_view text) {
  uint16_t crc = 0;
  for (unsigned char c : text) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

}  // namespace

FailureLocation FailureLocation::Of(const std::source_location& where) {
  std::string_view file = where.file_name();
  // Only the base name is hashed, so the build directory does not change the number.
  size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  return {Crc16(file), static_cast<uint16_t>(where.line())};
}

std::string FailureLocation::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

DosFailure::DosFailure(int number, FailureLocation where)
    : number_(number),
      where_(where),
      message_("DOS error " + std::to_string(number) + " at " + where.Text()) {}

void RaiseFailure(int number, std::source_location where) {
  throw DosFailure(number, FailureLocation::Of(where));
}

}  // namespace ks
