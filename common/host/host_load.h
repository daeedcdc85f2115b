// The start-up reads of the host's records.
//
// RENEGADE.DAT is found in SetupRec's RenegadePath; every other host file in
// HostConfigRec's DataPath. Every record is read in the generation of the
// configuration record. Names are built by concatenation and opened
// through the drive map. RENEGADE.DAT is essential: a failure to read it is
// unrecoverable. USERS.DAT reports which step failed, because start-up shows
// a message of its own for each. STRING.DAT, SCHEME.DAT and NODE<n>.DAT are
// optional: when missing or short, their record is all zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/color_scheme_rec.h"
#include "common/host/host_config_rec.h"
#include "common/host/host_node_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

struct HostConfigLoad {
  // Why the door must not start (host_generation.h); empty when it may.
  std::string problem;
  std::string version_text;             // the host's own, where its generation keeps one
  HostConfigRec config{GenerationA()};  // in the generation found
};

// Record 0 of RenegadePath + "RENEGADE.DAT", read at the size of the file and
// bound to the generation that size and record tell. A failure to open or
// read the file raises DosFailure.
HostConfigLoad LoadHostConfig(const platform::DriveMap& drives, std::string_view renegade_path);

enum class HostUserStatus {
  kLoaded,
  kCannotName,   // the name cannot be turned into a path (no such drive)
  kOpenFailed,   // USERS.DAT could not be opened
  kReadFailed,   // the record could not be read (missing, short, I/O error)
  kCloseFailed,  // the file could not be closed
};

struct HostUserLoad {
  HostUserStatus status = HostUserStatus::kLoaded;
  int dos_error = 0;                // the DOS number behind a failure
  HostUserRec user{GenerationA()};  // zero when the open or the read failed
};

// Record `user_number` of DataPath + "USERS.DAT".
HostUserLoad LoadHostUser(const platform::DriveMap& drives, const HostConfigRec& config,
                          uint16_t user_number);

// Record ColorScheme - 1 of DataPath + "SCHEME.DAT"; zero when the user has
// scheme 0 or the file or record is missing.
ColorSchemeRec LoadColorScheme(const platform::DriveMap& drives, const HostConfigRec& config,
                               const HostUserRec& user);

// Record 0 of DataPath + "NODE<n>.DAT" (n in decimal); zero when missing or
// short.
HostNodeRec LoadHostNode(const platform::DriveMap& drives, const HostConfigRec& config,
                         int node_number);

}  // namespace ks
