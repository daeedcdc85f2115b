// A base's title as screens and packets show it.
#pragma once

#include <string>
#include <string_view>

#include "common/host/msg_base_rec.h"

namespace ks {

// `title` without colour codes: "|" and the two characters after it, and "^"
// and the one character after it, are dropped; every other character is
// kept in order. A code cut off by the end of the title is dropped as far as
// it goes.
std::string StripTitleCodes(std::string_view title);

// BaseTitle of `base` without colour codes.
std::string StripBaseTitle(const MsgBaseRec& base);

}  // namespace ks
