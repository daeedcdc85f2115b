// The file-request list of a Blue Wave reply packet (<PacketId>.REQ):
// 13-byte records, each a file name ending at its first zero byte.
//
// File requests are not served yet: the list is read, its names logged,
// and the file left as it came.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/session/session.h"

namespace ks {

// The requested names of a .REQ file of `bytes`: control bytes dropped,
// empty records skipped, at most kRequestsMax names.
std::vector<std::string> ReadRequestList(std::string_view bytes);
inline constexpr size_t kRequestsMax = 100;

// Logs (kind "+") " File requests of the reply packet are not served yet:"
// + the count, then " Requested file \"<name>\"" for each name.
void LogRequestList(Session& session, const std::vector<std::string>& names);

}  // namespace ks
