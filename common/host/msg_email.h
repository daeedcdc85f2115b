// Marking the caller's e-mail deleted after a download.
#pragma once

#include <cstdint>
#include <span>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// Sets Deleted in each listed EMAIL.HDR header, numbered from 1, and lowers
// the caller's WaitingMail by one for each header that was not deleted
// already (a message deleted meanwhile on the BBS was counted off there).
// Numbers 0 and beyond the end of the file are skipped. Each header is read
// and written back at once, whole. Then the caller's host user record is
// written back (SaveHostUser, whose failure is ignored) and `*user` is
// refreshed. Without EMAIL.HDR nothing happens. A failure on EMAIL.HDR
// raises DosFailure. Returns the number of headers newly marked.
int MarkEmailDeleted(const platform::DriveMap& drives, const HostConfigRec& config,
                     uint16_t user_number, HostUserRec* user, std::span<const uint64_t> numbers);

}  // namespace ks
