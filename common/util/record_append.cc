#include "common/util/record_append.h"

#include <string>

namespace ks {
namespace {

// Each further try follows an append by a writer without the lock that
// slipped in between; more than a few in a row means the file is not
// growing by whole records.
constexpr int kAttempts = 8;

}  // namespace

int AppendHeld(platform::File& file, size_t record_size, std::string_view bytes,
               PartialRecord partial, uint64_t* start, std::optional<uint64_t> known_size) {
  *start = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // A file of bytes has no partial record to look for.
    uint64_t size = 0;
    if (attempt == 0 && known_size) {
      size = *known_size;
    } else if (record_size > 1) {
      if (int error = file.Size(&size)) return error;
    }
    const size_t tail = static_cast<size_t>(size % record_size);
    std::string padded;
    std::string_view out = bytes;
    size_t pad = 0;
    if (tail != 0 && partial == PartialRecord::kCut) {
      if (int error = file.Truncate(size - tail)) return error;
    } else if (tail != 0) {
      pad = record_size - tail;
      padded.assign(pad, '\0');
      padded.append(bytes);
      out = padded;
    }
    uint64_t landed = 0;
    if (int error = file.AppendOrCutBack(out.data(), out.size(), &landed)) return error;
    *start = landed + pad;
    if (*start % record_size == 0) return 0;
  }
  return 100;
}

int AppendOnRecordBoundary(platform::File& file, size_t record_size, std::string_view records,
                           uint64_t* first, PartialRecord partial) {
  *first = 0;
  platform::FileLock lock;
  if (int error = lock.Acquire(file)) return error;
  uint64_t start = 0;
  if (int error = AppendHeld(file, record_size, records, partial, &start)) return error;
  *first = start / record_size;
  return 0;
}

}  // namespace ks
