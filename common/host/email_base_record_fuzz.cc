// Feeds arbitrary MEMAIL.DAT files to the reading of the private mail base's
// stem, and arbitrary texts to the check of file stems.
//
// Input: the MEMAIL.DAT bytes (none: the file is missing).
//
// The promises: the stem is the record's own when the file holds a whole
// record whose stem is safe, else "EMAIL"; a stem found safe is 1 to 8
// bytes with no separator, colon, dot, blank, wildcard or control byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/host/email_base_record.h"
#include "common/host/safe_file_stem.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

bool HasNoPathCharacter(std::string_view stem) {
  if (stem.empty() || stem.size() > 8) return false;
  for (char c : stem) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return false;
    if (std::string_view("\\/:.*?\"<>|+,;=[]").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = ks::fuzz::InputBytes(data, size);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  if (file.empty()) {
    scratch.Remove("MEMAIL.DAT");
  } else {
    scratch.Write("MEMAIL.DAT", file);
  }
  std::string expected(ks::kDefaultEmailStem);
  if (file.size() >= 413) {
    const std::string stem(file.substr(42, std::min<size_t>(ByteAt(file, 41), 8)));
    if (ks::IsSafeFileStem(stem)) expected = stem;
  }
  const std::string stem = ks::EmailBaseStem(scratch.drives(), "C:\\");
  Require(stem == expected);
  Require(HasNoPathCharacter(stem));

  if (ks::IsSafeFileStem(file)) Require(HasNoPathCharacter(file));
  return 0;
}
