// How much disk space a packet file sets aside ahead of its writes.
//
// Setting space aside (File::Reserve) spares the file system its block
// allocation page by page, but what is not used is given back when the file
// is cut to its size at the end, which costs as much as setting it aside:
// a small packet should not set aside megabytes it never fills. So the
// first step is small and each next one as large as all set aside before,
// up to a limit.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ks {

inline constexpr uint64_t kFirstReservation = 1 << 20;
inline constexpr uint64_t kLargestReservation = 32 << 20;

// The bytes to set aside next, when `reserved` bytes are set aside so far
// and a write of `length` bytes goes past them.
inline uint64_t NextReservation(uint64_t reserved, uint64_t length) {
  return std::max(std::clamp(reserved, kFirstReservation, kLargestReservation), length);
}

}  // namespace ks
