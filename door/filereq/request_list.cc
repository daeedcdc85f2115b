/*
 * Cuts the raw bytes of a request list into cleaned, upper-cased names and patterns, record by
 * record.
 */
#include "door/filereq/request_list.h"

#include "common/util/text.h"

namespace ks {

namespace {

constexpr size_t kRequestMax = 12;

}  // namespace

std::vector<std::string> ReadFileRequests(std::string_view bytes) {
  std::vector<std::string> requests;
  for (size_t at = 0;
       at + kRequestRecordSize <= bytes.size() && requests.size() < kRequestRecordsMax;
       at += kRequestRecordSize) {
    const std::string text = CharArrayText(bytes.substr(at, kRequestRecordSize), kRequestMax);
    std::string request;
    for (const char c : text) {
      // Without the cast, bytes from 80h up would be negative where char is signed and be dropped
      // as control bytes.
      if (static_cast<unsigned char>(c) > ' ' && c != '\x7F') request.push_back(c);
    }
    requests.push_back(UpperCase(request));
  }
  return requests;
}

}  // namespace ks
