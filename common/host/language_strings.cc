/*
 * Turns a text number into a language text in three steps: read its pointer record, read the bytes
 * that it names, and split those bytes into lines. Each step gives none on failure and the next is
 * then not tried. The last step works on bytes alone and can be called without files.
 */
#include "common/host/language_strings.h"

#include <cstdint>
#include <string>
#include <vector>

#include "common/host/language_pointer_rec.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

// Record `number` of the pointer file, or none.
std::optional<LanguagePointerRec> ReadPointer(const platform::DriveMap& drives,
                                              const std::string& name, int number) {
  // A negative number would turn into a huge unsigned record number in the cast below.
  if (number < 0) return std::nullopt;
  RecordFile file(LanguagePointerRec::kSize);
  if (file.Open(drives, name, platform::OpenMode::kRead) != 0) return std::nullopt;
  LanguagePointerRec pointer;
  const int error = file.Read(static_cast<uint64_t>(number), &pointer);
  file.Close();
  if (error != 0) return std::nullopt;
  return pointer;
}

// The `length` bytes at 1-based `position` of the text file, or none when
// they do not all lie inside it.
std::optional<std::string> ReadTextBytes(const platform::DriveMap& drives, const std::string& name,
                                         int32_t position, int32_t length) {
  // The limits are checked before the file is opened, so the subtraction below cannot wrap and no
  // oversized buffer is requested.
  if (position < 1 || length < 1 || static_cast<size_t>(length) > kLanguageTextMax) {
    return std::nullopt;
  }
  platform::File file;
  if (file.Open(drives, name, platform::OpenMode::kRead) != 0) return std::nullopt;
  const uint64_t offset = static_cast<uint64_t>(position) - 1;
  uint64_t size = 0;
  std::optional<std::string> bytes;
  // The sum is taken in 64 bits, where two positive 32-bit values cannot overflow. Position 4 with
  // length 4 needs a file of at least 7 bytes.
  if (file.Size(&size) == 0 && offset + static_cast<uint64_t>(length) <= size) {
    std::string read(static_cast<size_t>(length), '\0');
    // The result is set only after a complete read, so a failed one leaves none.
    if (file.ReadExactly(offset, read.data(), read.size()) == 0) bytes = std::move(read);
  }
  file.Close();
  return bytes;
}

}  // namespace

std::optional<LanguageText> LanguageTextOf(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  std::vector<std::string_view> lines;
  const size_t whole = WalkStoredLines(
      bytes, [&](size_t offset, size_t length) { lines.push_back(bytes.substr(offset, length)); });
  // A last line whose length byte reaches past the end is not walked, which leaves the total
  // short.
  if (whole != bytes.size()) return std::nullopt;

  LanguageText text;
  // There is at least one line here, because the bytes are not empty and were walked completely.
  // An empty last line has no character to look at, hence the first test.
  if (!lines.back().empty() && lines.back().back() == '@') {
    // Only the view is shortened; the caller's bytes stay as they are.
    lines.back().remove_suffix(1);
    text.line_end_after = false;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // Separators go between lines only. Whether a line end follows the last one is told by
    // line_end_after, not by the text.
    if (i > 0) text.text += "\r\n";
    text.text += lines[i];
  }
  return text;
}

std::optional<LanguageText> ReadLanguageText(const platform::DriveMap& drives,
                                             std::string_view directory, int number) {
  const std::string dir(directory);
  const std::optional<LanguagePointerRec> pointer =
      ReadPointer(drives, dir + "RGLNGPR.DAT", number);
  if (!pointer) return std::nullopt;
  const std::optional<std::string> bytes =
      ReadTextBytes(drives, dir + "RGLNGTX.DAT", pointer->Get(LanguagePointerRec::Position),
                    pointer->Get(LanguagePointerRec::Length));
  if (!bytes) return std::nullopt;
  return LanguageTextOf(*bytes);
}

}  // namespace ks
