// The message text of a Blue Wave reply: a text file of lines in the work
// directory.
//
// Lines end in CR LF, LF or CR; neither the CR nor the LF is part of a
// line, and the bytes after the last line end are the last line. The DOS
// end-of-file marks (1Ah) at the very end are not text. A line longer than
// a stored line (255 characters) is split into lines of at most 255, so no
// text is lost. Every other byte is kept as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// The most bytes of a text file the door reads: more than a stored message
// holds (TextLength is a 16-bit count), so reading stops well past it.
inline constexpr size_t kReplyTextReadMax = 65535 + 4096;

std::vector<std::string> SplitReplyText(std::string_view bytes);

}  // namespace ks
