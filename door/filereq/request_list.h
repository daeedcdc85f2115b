// The request list of a Blue Wave reply (<PacketId>.REQ): records of 13
// bytes, each a file name or wildcard pattern of at most 12 characters
// ended by a zero byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

inline constexpr size_t kRequestRecordSize = 13;
// What is read of a list at most: more records than any reader writes.
inline constexpr size_t kRequestRecordsMax = 1000;

// The requests of `bytes`, one per whole record (a cut-off last record is
// not read): the characters before the record's first zero byte, at most
// 12 (a record without one is cut at 12), without blanks and control
// bytes, upper-cased. An empty request stays in the list, in its place.
std::vector<std::string> ReadFileRequests(std::string_view bytes);

}  // namespace ks
