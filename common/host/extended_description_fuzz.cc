// Feeds arbitrary EXTENDED.DAT and <stem>.EXT files to the reading of
// extended file descriptions.
//
// Input: EXTENDED.DAT, the .EXT file, and a part of the references: index
// (4 bytes, signed), line count (1 byte, signed), position (4 bytes, signed)
// and size (4 bytes, signed), little-endian; joined by the part separator.
//
// The readers must take anything and keep their promises: from EXTENDED.DAT
// the non-empty lines of the whole records from index x line count on, up to
// the first empty one, at most the line count (held to 99); from the .EXT
// file the whole stored lines in the named bytes inside the file, at most 99.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/host/extended_description.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;
using Lines = std::vector<std::string>;

namespace {

int32_t LongAt(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{ByteAt(bytes, at + i)} << (8 * i);
  return static_cast<int32_t>(value);
}

Lines ExpectedOfDat(std::string_view file, int64_t index, int line_count) {
  Lines lines;
  if (index < 0 || line_count <= 0) return lines;
  line_count = std::min(line_count, ks::kMaxExtendedLines);
  for (int64_t i = 0; i < line_count; ++i) {
    const uint64_t at = (static_cast<uint64_t>(index) * static_cast<uint64_t>(line_count) +
                         static_cast<uint64_t>(i)) *
                        51;
    if (at + 51 > file.size()) break;
    const size_t length = std::min<size_t>(ByteAt(file, at), 50);
    if (length == 0) break;
    lines.emplace_back(file.substr(at + 1, length));
  }
  return lines;
}

Lines ExpectedOfExt(std::string_view file, int64_t position, int64_t size) {
  Lines lines;
  if (position < 1 || size <= 0 || position - 1 >= static_cast<int64_t>(file.size())) return lines;
  const std::string_view text =
      file.substr(static_cast<size_t>(position - 1), static_cast<size_t>(size));
  for (size_t at = 0; at < text.size() && lines.size() < ks::kMaxExtendedLines;) {
    const size_t length = ByteAt(text, at);
    if (at + 1 + length > text.size()) break;
    lines.emplace_back(text.substr(at + 1, length));
    at += 1 + length;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 3);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("EXTENDED.DAT", parts[0]);
  scratch.Write("TESTFA1.EXT", parts[1]);
  const std::string_view references = parts[2];
  const int32_t index = LongAt(references, 0);
  const int line_count = static_cast<int8_t>(ByteAt(references, 4));
  const int32_t position = LongAt(references, 5);
  const int32_t text_size = LongAt(references, 9);

  Require(ks::ReadExtendedDatDescription(scratch.drives(), "C:\\", index, line_count) ==
          ExpectedOfDat(parts[0], index, line_count));
  Require(ks::ReadExtFileDescription(scratch.drives(), "C:\\TESTFA1.EXT", position, text_size) ==
          ExpectedOfExt(parts[1], position, text_size));
  return 0;
}
