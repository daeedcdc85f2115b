// Code page 437, the character set of every text the door handles, and its
// conversion to UTF-8 for the sysop's console.
#pragma once

#include <string>
#include <string_view>

namespace ks::platform {

// The Unicode glyph of a byte; control bytes map to the PC's glyphs for them.
char32_t Cp437Glyph(unsigned char byte);
std::string Cp437GlyphUtf8(unsigned char byte);
// Every byte as its glyph: the result holds no control characters.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace ks::platform
