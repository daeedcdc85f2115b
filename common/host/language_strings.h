// The host's language texts, which later releases keep in place of
// STRING.DAT: RGLNGPR.DAT and RGLNGTX.DAT in one directory (the one
// RENEGADE.DAT names for them).
//
// Text k is named by record k (0-based) of RGLNGPR.DAT: a 1-based byte
// position in RGLNGTX.DAT and a length in bytes. Those bytes are the text's
// stored lines (a length byte, then that many characters, each). The files
// come from outside: a text is none (undefined) when the files or the
// pointer record are missing, when the position or the length is 0 or
// negative, when the bytes lie outside RGLNGTX.DAT, when they are more than
// kLanguageTextMax, or when its lines do not end exactly at the length. A
// read failure counts as a missing file. Only the one pointer record and the
// text's own bytes are read, so a huge or corrupt file costs no memory.
//
// Lines are joined by a line end ("\r\n"). A line end follows the last line
// too, unless it ends in "@": that "@" is removed and nothing follows. The
// host's codes in the text ("%LF", "%SN", "^3", ...) are left as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/dos_path.h"

namespace ks {

// The numbers of the texts the door shows.
inline constexpr int kLanguageEchoChar = 1;   // first character: the password echo
inline constexpr int kLanguageChatStart = 2;  // the sysop opens chat
inline constexpr int kLanguageChatEnd = 3;    // chat ends
inline constexpr int kLanguagePause = 5;      // the pause prompt
inline constexpr int kLanguageShell = 12;     // before the sysop's DOS shell

// The most bytes of stored lines a text may take; far beyond any prompt.
inline constexpr size_t kLanguageTextMax = 65535;

struct LanguageText {
  std::string text;            // the lines joined by "\r\n", a final "@" removed
  bool line_end_after = true;  // false when the last line ended in "@"
  bool operator==(const LanguageText&) const = default;
};

// Text `number` of `directory` + "RGLNGPR.DAT" / "RGLNGTX.DAT"; `directory`
// is a DOS or native directory name ending in its separator.
std::optional<LanguageText> ReadLanguageText(const platform::DriveMap& drives,
                                             std::string_view directory, int number);

// The text of stored lines `bytes` as above; none unless the lines end
// exactly at the end of `bytes` (and `bytes` is not empty).
std::optional<LanguageText> LanguageTextOf(std::string_view bytes);

}  // namespace ks
