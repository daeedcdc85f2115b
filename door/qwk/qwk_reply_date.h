// The moment a reader program wrote a QWK reply, from the Date and Time
// fields of its header block.
//
// Date is "MM-DD-YY" ("/" is taken for "-" as well) and Time "HH:MM", local
// time of the caller's machine; the result is seconds since 1970 with the
// seconds 0. A two-digit year of 70 to 99 is 1970 to 1999, one of 00 to 69
// is 2000 to 2069 (a reader's clock never stands before 1970). A field that
// is not such a date or time (a month outside 1..12, a day past its month's
// end, an hour past 23, a minute past 59, anything but digits where digits
// belong) gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ks {

std::optional<int32_t> QwkReplyWrittenAt(std::string_view date, std::string_view time);

}  // namespace ks
