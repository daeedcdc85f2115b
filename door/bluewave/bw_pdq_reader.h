// Reading the offline configuration of a Blue Wave reply packet
// (<PacketId>.PDQ, bw_pdq_rec.h) into the settings it gives.
//
// The bytes come from the caller's reader program: every text loses its
// control bytes (below 32, and 127) and is cut to the length the door
// stores (keywords, filters and the password 20, macros 76); a password
// usage above 3 is no usage; an echo tag is cut to 8 characters and
// upper-cased. The area list is read only when the flags ask for it and
// the file holds at least one whole area record; at most kPdqAreasMax are
// read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct OfflineConfig {
  std::array<std::string, 10> keywords;
  std::array<std::string, 10> filters;
  std::array<std::string, 3> macros;  // macro 1 at [0]
  std::string password;
  std::optional<uint8_t> password_usage;  // none when the value is not 0..3
  bool hotkeys = false;
  bool expert = false;
  bool skip_own_messages = false;
  // The area list: present when the flags say it follows and the file
  // holds at least one record; then exactly these areas are wanted.
  std::optional<std::vector<std::string>> area_tags;
};

// More area records than a base list can hold are not read.
inline constexpr size_t kPdqAreasMax = 65536;

// The configuration of a .PDQ file of `bytes`; none when it is shorter
// than its header (678 bytes).
std::optional<OfflineConfig> ReadOfflineConfig(std::string_view bytes);

}  // namespace ks
