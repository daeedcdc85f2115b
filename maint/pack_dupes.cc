/*
 * Reads the whole of DUPES.KS, copies its last max_dupes records to a string and puts that in the
 * file's place through ReplaceFile. The early returns leave the file untouched.
 */
#include "maint/pack_dupes.h"

#include <string>

#include "common/doorfiles/dupe_rec.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "maint/maint_files.h"
#include "maint/maint_screen.h"
#include "maint/replace_file.h"

namespace ks {

uint64_t RunPackDupes(LocalScreen& screen, const platform::DriveMap& drives,
                      std::string_view directory, int64_t max_dupes) {
  ShowInWindow(screen, "|07Packing DUPES.KS |08[   |07%|08]");
  const std::string name = InDirectory(directory, kMaintDupesFile);
  // The sign is tested before the cast to uint64_t below, where a negative limit would become a
  // huge one.
  if (max_dupes <= 0 || !platform::RegularFileExists(drives, name)) return 0;
  std::string dupes;
  CheckDos(platform::ReadWholeFile(drives, name, &dupes));
  const uint64_t count = dupes.size() / DupeRec::kSize;
  const uint64_t keep = static_cast<uint64_t>(max_dupes);
  if (count <= keep) return 0;

  // With 1000 records and a limit of 300, first is 700, so records 700 to 999 are kept and 700 is
  // returned.
  const uint64_t first = count - keep;
  std::string kept;
  kept.reserve(keep * DupeRec::kSize);
  int shown = -1;
  for (uint64_t i = 1; i <= keep; ++i) {
    kept.append(dupes, (first + i - 1) * DupeRec::kSize, DupeRec::kSize);
    const int percent = static_cast<int>(i * 100 / keep);
    if (percent != shown) {  // the figure changes a hundred times at most
      ShowAt(screen, 19, 1, PercentFigure(static_cast<int64_t>(i), static_cast<int64_t>(keep)));
      shown = percent;
    }
  }
  ReplaceFile(drives, name, InDirectory(directory, kNewDupesFile), kept);
  return first;
}

}  // namespace ks
