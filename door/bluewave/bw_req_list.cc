/*
 * Cuts the bytes of a request list into fixed-size records, keeps the names that are not empty,
 * and writes their count and each name to the session log.
 */
#include "door/bluewave/bw_req_list.h"

#include "door/bluewave/bw_reply_field.h"

namespace ks {

namespace {

constexpr size_t kRecordSize = 13;
constexpr size_t kNameMax = 12;

}  // namespace

std::vector<std::string> ReadRequestList(std::string_view bytes) {
  std::vector<std::string> names;
  // A partial last record is left out: 30 bytes give two records, at 0 and 13.
  for (size_t at = 0; at + kRecordSize <= bytes.size() && names.size() < kRequestsMax;
       at += kRecordSize) {
    std::string name = ReplyFieldPrintable(bytes.substr(at, kRecordSize), kNameMax);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

void LogRequestList(Session& session, const std::vector<std::string>& names) {
  session.Log('+', " File requests of the reply packet are not served yet: " +
                       std::to_string(names.size()) + " requested");
  for (const std::string& name : names) session.Log('+', " Requested file \"" + name + "\"");
}

}  // namespace ks
