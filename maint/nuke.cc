/*
 * Splits USERS.KS into kept and removed users in one pass, showing progress as it goes. The pass
 * only gathers, in memory, the bytes of the new users file and the list of renumbering steps; no
 * file changes until MakeRenamePlan gets both at the end.
 */
#include "maint/nuke.h"

#include <vector>

#include "common/doorfiles/door_user_rec.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "common/util/local_writer.h"
#include "common/util/text.h"
#include "maint/maint_files.h"
#include "maint/maint_options.h"
#include "maint/maint_screen.h"
#include "maint/rename_plan.h"

namespace ks {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kValueColumn = 22;

constexpr char kLabels[] =
    "|03Nuking users from USERS.KS:\r\n"
    "\r\n"
    "|07Progress            |08[   |07%|08]\r\n"
    "|07Current user name   |08[                                    |08]\r\n"
    "|07Current user number |08[    |07/    |08]\r\n"
    "|07Number nuked        |08[    |08]";

}  // namespace

NukeResult RunNuke(LocalScreen& screen, const platform::DriveMap& drives,
                   std::string_view directory, std::string_view scan_path, int64_t days,
                   int64_t now) {
  ShowInWindow(screen, kLabels);
  NukeResult result;
  if (days < 1 || days > kMaxNukeDays) {
    ShowAt(screen, 1, 8,
           "|07No user is nuked: |15" + std::to_string(days) +
               "|07 is not a number of days from 1 to " + std::to_string(kMaxNukeDays) + ".");
    return result;
  }
  std::string users;
  CheckDos(platform::ReadWholeFile(drives, InDirectory(directory, kMaintUsersFile), &users));
  // Whole records only; a cut-off tail is left out of the count and so never reaches kept.
  const uint32_t count = static_cast<uint32_t>(users.size() / DoorUserRec::kSize);
  result.users = count;

  std::string kept;
  std::vector<PlannedStep> steps;
  for (uint32_t j = 0; j < count; ++j) {
    const std::string_view bytes =
        std::string_view(users).substr(j * DoorUserRec::kSize, DoorUserRec::kSize);
    const DoorUserRec user(bytes);
    ShowAt(screen, kValueColumn, 3, PercentFigure(j + 1, count));
    ShowAt(screen, kValueColumn, 4, "|15" + PadRight(user.Get(DoorUserRec::UserName), 36));
    ShowAt(screen, kValueColumn, 5,
           "|15" + PaddedNumber(j + 1, 4) + "|07/|15" + std::to_string(count));
    const int64_t last_visit = user.Get(DoorUserRec::LastVisit);
    // For 14 days the bound is 1209600 seconds: a visit exactly that old removes the user, one
    // second less keeps him, and so does a LastVisit later than now.
    if (last_visit == 0 || now - last_visit >= days * kSecondsPerDay) {
      ++result.nuked;
      steps.push_back({true, j, 0});
    } else {
      // Users ahead of the first removed one keep their number and need no step. With 1 and 3
      // removed out of 0 to 4, the steps are: remove 1, 2 to 1, remove 3, 4 to 2.
      if (result.nuked > 0) steps.push_back({false, j, j - result.nuked});
      kept += bytes;
    }
    ShowAt(screen, kValueColumn, 6, "|15" + PaddedNumber(result.nuked, 4));
  }
  if (result.nuked > 0) MakeRenamePlan(drives, directory, scan_path, kept, steps);
  return result;
}

}  // namespace ks
