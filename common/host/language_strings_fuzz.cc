// Feeds arbitrary language files to the reading of the host's language
// texts.
//
// Input: RGLNGPR.DAT, RGLNGTX.DAT and the text number (the first two bytes of
// the third part, signed), joined by the part separator.
//
// The reader must take any files and keep its promises: a text comes back
// exactly when its pointer record is whole, names bytes inside RGLNGTX.DAT
// of at most kLanguageTextMax, and those bytes are whole stored lines; the
// text is then those lines joined by "\r\n", with a final "@" of the last
// line taken off.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/host/language_strings.h"
#include "tests/fuzz/fuzz_support.h"

using ks::fuzz::ByteAt;
using ks::fuzz::Require;

namespace {

int32_t LongAt(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{ByteAt(bytes, at + i)} << (8 * i);
  return static_cast<int32_t>(value);
}

// The text of stored lines `bytes`, worked out here byte by byte.
std::optional<ks::LanguageText> ExpectedOf(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  ks::LanguageText text;
  size_t at = 0;
  size_t last_line_start = 0;
  while (at < bytes.size()) {
    const size_t line = ByteAt(bytes, at);
    if (at + 1 + line > bytes.size()) return std::nullopt;
    if (at > 0) text.text += "\r\n";
    last_line_start = text.text.size();
    text.text += bytes.substr(at + 1, line);
    at += 1 + line;
  }
  if (text.text.size() > last_line_start && text.text.back() == '@') {
    text.text.pop_back();
    text.line_end_after = false;
  }
  return text;
}

// Text `number` as the header promises it.
std::optional<ks::LanguageText> Expected(std::string_view pointers, std::string_view texts,
                                         int number) {
  if (number < 0 || (static_cast<size_t>(number) + 1) * 8 > pointers.size()) return std::nullopt;
  const int64_t position = LongAt(pointers, static_cast<size_t>(number) * 8);
  const int64_t length = LongAt(pointers, static_cast<size_t>(number) * 8 + 4);
  if (position < 1 || length < 1 || length > static_cast<int64_t>(ks::kLanguageTextMax) ||
      position - 1 + length > static_cast<int64_t>(texts.size())) {
    return std::nullopt;
  }
  return ExpectedOf(texts.substr(static_cast<size_t>(position - 1), static_cast<size_t>(length)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 3);
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("RGLNGPR.DAT", parts[0]);
  scratch.Write("RGLNGTX.DAT", parts[1]);
  const int number = static_cast<int16_t>(ByteAt(parts[2], 0) | ByteAt(parts[2], 1) << 8);

  Require(ks::ReadLanguageText(scratch.drives(), "C:\\", number) ==
          Expected(parts[0], parts[1], number));
  Require(ks::LanguageTextOf(parts[1]) == ExpectedOf(parts[1]));
  return 0;
}
