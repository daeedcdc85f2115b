#include "common/doorfiles/record_append.h"

#include <string>

namespace ks {
namespace {

// Each further try follows another node's append that slipped in between;
// more than a few in a row means the file is not growing by whole records.
constexpr int kAttempts = 8;

}  // namespace

int AppendOnRecordBoundary(platform::File& file, size_t record_size, std::string_view records,
                           uint64_t* first) {
  *first = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t size = 0;
    if (int error = file.Size(&size)) return error;
    const size_t tail = static_cast<size_t>(size % record_size);
    const size_t pad = tail == 0 ? 0 : record_size - tail;
    std::string bytes(pad, '\0');
    bytes.append(records);
    uint64_t landed = 0;
    if (int error = file.Append(bytes.data(), bytes.size(), &landed)) return error;
    const uint64_t start = landed + pad;
    if (start % record_size == 0) {
      *first = start / record_size;
      return 0;
    }
  }
  return 100;
}

}  // namespace ks
