/*
 * Gives an extended description as lines, from fixed 51-byte records or from a run of
 * length-prefixed lines in a byte file. Both readers turn away references that name nothing before
 * opening a file, and both hold the result to kMaxExtendedLines.
 */
#include "common/host/extended_description.h"

#include <algorithm>

#include "common/host/extended_line_rec.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"

namespace ks {

std::vector<std::string> ReadExtendedDatDescription(const platform::DriveMap& drives,
                                                    std::string_view data_path, int32_t index,
                                                    int line_count) {
  std::vector<std::string> lines;
  if (index < 0 || line_count <= 0) return lines;
  line_count = std::min(line_count, kMaxExtendedLines);
  RecordFile file(ExtendedLineRec::kSize);
  if (file.Open(drives, std::string(data_path) + "EXTENDED.DAT", platform::OpenMode::kRead) != 0) {
    return lines;
  }
  // The limit is applied before this product, so it also moves the start: index 1 with a count of
  // 100 begins at record 99. 64 bits are needed because INT32_MAX x 99 does not fit in an int.
  const uint64_t first = static_cast<uint64_t>(index) * static_cast<uint64_t>(line_count);
  ExtendedLineRec line;
  for (int i = 0; i < line_count && file.Read(first + static_cast<uint64_t>(i), &line) == 0; ++i) {
    std::string text = line.Get(ExtendedLineRec::Text);
    if (text.empty()) break;
    lines.push_back(std::move(text));
  }
  file.Close();
  return lines;
}

std::vector<std::string> ReadExtFileDescription(const platform::DriveMap& drives,
                                                std::string_view ext_file, int32_t position,
                                                int32_t text_size) {
  std::vector<std::string> lines;
  if (position < 1 || text_size <= 0) return lines;
  platform::File file;
  if (file.Open(drives, ext_file, platform::OpenMode::kRead) != 0) return lines;
  // No more bytes than the most lines can take, so a huge size reads little.
  constexpr size_t kMostBytes = kMaxExtendedLines * (kStoredLineMax + 1);
  const uint64_t offset = static_cast<uint64_t>(position) - 1;
  uint64_t size = 0;
  std::string bytes;
  if (file.Size(&size) == 0 && offset < size) {
    bytes.resize(static_cast<size_t>(
        std::min<uint64_t>({static_cast<uint64_t>(text_size), size - offset, kMostBytes})));
    size_t got = 0;
    if (file.ReadAt(offset, bytes.data(), bytes.size(), &got) != 0) got = 0;
    // Cuts the zero bytes a short or failed read leaves in the buffer, which would otherwise pass
    // for empty stored lines.
    bytes.resize(got);
  }
  file.Close();
  // The byte limit does not bound the line count, since an empty line takes only one byte, so
  // lines are counted here too.
  WalkStoredLines(bytes, [&](size_t at, size_t length) {
    if (lines.size() < kMaxExtendedLines) lines.emplace_back(bytes.substr(at, length));
  });
  return lines;
}

}  // namespace ks
