// The text of a fixed-size character field of a Blue Wave reply file: the
// characters up to the first zero byte, or the whole field when it has none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

// The field's text cut to `maximum` characters, as it stands.
std::string ReplyFieldText(std::string_view bytes, size_t maximum);

// The same with control bytes (below 32, and 127) dropped before the cut:
// what a name, a subject or a setting of the caller may hold.
std::string ReplyFieldPrintable(std::string_view bytes, size_t maximum);

}  // namespace ks
