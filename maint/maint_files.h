// The names of the files KSMAINT works on. The door's files lie in the
// directory KSMAINT runs in (a DOS directory ending in a backslash, or empty
// for the current one); the area selection files in SetupRec's ScanPath.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

inline constexpr std::string_view kMaintSetupFile = "SETUP.KS";
inline constexpr std::string_view kMaintUsersFile = "USERS.KS";
inline constexpr std::string_view kMaintDupesFile = "DUPES.KS";
// The temporary files that become the files above, and the plan's own.
inline constexpr std::string_view kNewUsersFile = "USERS.$$$";
inline constexpr std::string_view kNewDupesFile = "DUPES.$$$";
inline constexpr std::string_view kRenamePlanFile = "KSMAINT.JNL";
inline constexpr std::string_view kNewRenamePlanFile = "KSMAINT.$$$";

// An area selection file and its two temporary names: a user's own
// selection, a selection renamed aside while users are renumbered, and a
// packed selection before it replaces the old one.
inline constexpr std::string_view kScanExtension = ".SCN";
inline constexpr std::string_view kMovedScanExtension = ".SC~";
inline constexpr std::string_view kPackedScanExtension = ".SC$";

inline std::string InDirectory(std::string_view directory, std::string_view name) {
  return std::string(directory) + std::string(name);
}

// `scan_path` + n in decimal + `extension`.
inline std::string ScanFileOf(std::string_view scan_path, uint32_t n,
                              std::string_view extension = kScanExtension) {
  return std::string(scan_path) + std::to_string(n) + std::string(extension);
}

}  // namespace ks
