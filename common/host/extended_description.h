// The extended descriptions of files in the host's file bases, in both of
// the host's forms. Each reader gives the description's lines; none (empty)
// when there is no description. The files come from outside: a missing file
// or a failed read gives what was read before it, and no description has
// more than kMaxExtendedLines lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

inline constexpr int kMaxExtendedLines = 99;
inline constexpr int kDefaultExtendedLineCount = 9;

// Earlier releases: DataPath + "EXTENDED.DAT", one line per 51-byte record.
// Description `index` (the listing record's reference; negative: none) is
// the `line_count` lines from record index x `line_count` on, ending early at
// an empty line or at the end of the file. A `line_count` of 0 or less gives
// none; more than kMaxExtendedLines counts as kMaxExtendedLines.
std::vector<std::string> ReadExtendedDatDescription(const platform::DriveMap& drives,
                                                    std::string_view data_path, int32_t index,
                                                    int line_count = kDefaultExtendedLineCount);

// Later releases: `ext_file` (the base's <stem>.EXT, a byte file of stored
// lines). The description is the whole stored lines in the `text_size`
// bytes from the 1-based byte position `position` (the listing record's
// VPointer and VTextSize); a line that would pass the end of those bytes or
// of the file ends it. A position below 1 (-1: none) or a size of 0 or less
// gives none. Empty lines are kept: they are part of the text.
std::vector<std::string> ReadExtFileDescription(const platform::DriveMap& drives,
                                                std::string_view ext_file, int32_t position,
                                                int32_t text_size);

}  // namespace ks
