// The text of a fixed-size character field of a Blue Wave reply file: the
// characters up to the first zero byte, or the whole field when it has none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

// The field's text with its control bytes (below 32, and 127) dropped, cut
// to `maximum` characters: what a name, a subject or a setting of the
// caller may hold. (CharArrayText of text.h gives a field as it stands.)
std::string ReplyFieldPrintable(std::string_view bytes, size_t maximum);

}  // namespace ks
