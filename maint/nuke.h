// NUKE=<days>: removes the door users who have not entered the door for
// <days> days, with their area selection files, and renumbers the rest.
//
// A user is removed when now - LastVisit is at least days x 86400 seconds
// (a user whose visit was never stamped, LastVisit 0, always is). The kept users keep
// their order; user j with r removed users before him becomes user j - r and
// his j.SCN becomes (j - r).SCN. A day count outside 1..kMaxNukeDays
// removes nobody. When nobody is removed no file is written; otherwise the
// changes go through the rename plan (rename_plan.h), so a run stopped at
// any moment loses nothing. USERS.KS stays, empty, when everyone is removed;
// a partial record at its end (a writer cut off) is no user and is dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/util/local_screen.h"

namespace ks {

struct NukeResult {
  uint32_t users = 0;  // records before
  uint32_t nuked = 0;
};

// Runs NUKE on `directory` + "USERS.KS" at `now` (seconds since 1970, local
// time), showing its progress screen in the window.
NukeResult RunNuke(LocalScreen& screen, const platform::DriveMap& drives,
                   std::string_view directory, std::string_view scan_path, int64_t days,
                   int64_t now);

}  // namespace ks
