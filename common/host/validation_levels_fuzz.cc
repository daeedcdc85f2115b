// Feeds arbitrary VALIDATE.DAT files and RENEGADE.DAT records to the reads of
// the new-user validation level.
//
// Input: VALIDATE.DAT (none: the file is missing) and the RENEGADE.DAT
// record, joined by the part separator.
//
// The reads must take anything and keep their promises: the level is byte
// 112 of the first whole record among the first kMaxValidationRecords whose
// byte 0 is "!", or none; the table's level is the byte at the table's
// offset + 26 while the record holds it, or none.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/host/validation_levels.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

std::optional<uint8_t> ExpectedOfFile(std::string_view file) {
  for (size_t n = 0; n < ks::kMaxValidationRecords && (n + 1) * 134 <= file.size(); ++n) {
    if (file[n * 134] == '!') return ByteAt(file, n * 134 + 112);
  }
  return std::nullopt;
}

std::optional<uint8_t> ExpectedOfTable(std::string_view config, size_t offset) {
  if (offset + 26 >= config.size()) return std::nullopt;
  return ByteAt(config, offset + 26);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  if (parts[0].empty()) {
    scratch.Remove("VALIDATE.DAT");
  } else {
    scratch.Write("VALIDATE.DAT", parts[0]);
  }
  Require(ks::NewUserLevelOfValidateFile(scratch.drives(), "C:\\") == ExpectedOfFile(parts[0]));

  const ks::Record config(parts[1].size(), parts[1]);
  for (size_t offset :
       {ks::ValidationTable::kOffsetA, ks::ValidationTable::kOffsetB, size_t{0}, parts[1].size()}) {
    Require(ks::NewUserLevelOfConfigTable(config, offset) == ExpectedOfTable(parts[1], offset));
  }
  return 0;
}
