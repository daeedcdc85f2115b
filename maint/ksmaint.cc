/*
 * Runs one maintenance pass: it parses the words, draws the banner, reads and checks the setup,
 * users and BBS files and the nodes in use, and only then starts to change files. A refusal prints
 * its reason and returns its exit code directly. A DOS failure travels as an exception to the
 * outer function, which prints it and returns its number.
 */
#include "maint/ksmaint.h"

#include <new>
#include <unordered_set>

#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/setup_file.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_generation.h"
#include "common/host/host_load.h"
#include "common/host/msg_base_list.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/failure.h"
#include "common/util/local_writer.h"
#include "common/util/record_file.h"
#include "maint/door_in_use.h"
#include "maint/maint_files.h"
#include "maint/maint_options.h"
#include "maint/maint_screen.h"
#include "maint/nuke.h"
#include "maint/pack_dupes.h"
#include "maint/pack_scan.h"
#include "maint/rename_plan.h"

namespace ks {

namespace {

// The number of whole records of USERS.KS; a missing file is a failure.
uint32_t CountUsers(const platform::DriveMap& drives, std::string_view directory) {
  RecordFile users(DoorUserRec::kSize);
  CheckDos(users.Open(drives, InDirectory(directory, kMaintUsersFile), platform::OpenMode::kRead));
  uint64_t count = 0;
  CheckDos(users.Count(&count));
  CheckDos(users.Close());
  return static_cast<uint32_t>(count);
}

// Maps no record positions: PACKSCAN needs only to know whether a base number still exists, so the
// set holds the number stored in each record.
std::unordered_set<uint16_t> BaseNumbers(const platform::DriveMap& drives,
                                         const HostConfigRec& config) {
  MsgBaseFile bases(config.profile());
  CheckDos(OpenMessageBases(drives, config, &bases));
  std::unordered_set<uint16_t> numbers;
  const uint64_t count = CountMessageBases(bases);
  MsgBaseRec base = bases.NewRecord();
  for (uint64_t r = 0; r < count; ++r) {
    ReadMessageBase(bases, r, &base);
    numbers.insert(base.Get(MsgBaseRec::BaseNumber));
  }
  CheckDos(bases.Close());
  return numbers;
}

// Call this only before the first change to a file, or the second sentence it prints is false. The
// three calls in Run all come before the rename plan is finished.
int Refuse(LocalScreen& screen, std::string_view text, int exit_code) {
  WriteLocal(screen, "|12" + std::string(text) + "\r\n|07Nothing was changed.\r\n\r\n");
  return exit_code;
}

// {3} gives "3", {3, 5} gives "3 and 5" and {1, 3, 5} gives "1, 3 and 5".
std::string NodeList(const std::vector<int>& nodes) {
  std::string text;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) text += i + 1 == nodes.size() ? " and " : ", ";
    text += std::to_string(nodes[i]);
  }
  return text;
}

int Run(LocalScreen& screen, const platform::DriveMap& drives, std::string_view directory,
        const MaintOptions& options, platform::Clock& clock) {
  SetupRec setup;
  CheckDos(LoadSetup(drives, InDirectory(directory, kMaintSetupFile), &setup));
  // The count is dropped; the call makes a missing USERS.KS end the run while nothing has been
  // changed yet.
  CountUsers(drives, directory);
  const HostConfigLoad host = LoadHostConfig(drives, setup.Get(SetupRec::RenegadePath));
  if (!host.problem.empty()) return Refuse(screen, host.problem, kMaintHostRefused);
  const std::string sizes = CheckHostFileSizes(drives, host.config, kEveryNodeFile, 0);
  if (!sizes.empty()) return Refuse(screen, sizes, kMaintHostRefused);
  // Read even when PACKSCAN was not asked for, so that a missing MBASES.DAT stops a NUKE run too.
  const std::unordered_set<uint16_t> base_numbers = BaseNumbers(drives, host.config);

  const std::string temp_path = setup.Get(SetupRec::TempPath);
  const DoorNodes door_nodes = NodesInDoor(drives, temp_path);
  const std::vector<int>& nodes = door_nodes.in_door;
  if (!nodes.empty()) {
    const bool one = nodes.size() == 1;
    return Refuse(screen,
                  std::string(one ? "Node " : "Nodes ") + NodeList(nodes) + (one ? " is" : " are") +
                      " in the door (TEMPLOG." + std::to_string(nodes.front()) + " in " +
                      temp_path + "). Run KSMAINT when\r\nno node is in the door.",
                  kMaintDoorInUse);
  }

  for (int node : door_nodes.left_over) {
    WriteLocal(screen, "|07" + temp_path + "TEMPLOG." + std::to_string(node) +
                           " is left from a visit that did not end; node " + std::to_string(node) +
                           " is not in the door.\r\n");
  }

  const std::string scan_path = setup.Get(SetupRec::ScanPath);
  // Finished before the steps below, so that NUKE and PACKSCAN start from selections whose numbers
  // match the users file again.
  if (RenamePlanPending(drives, directory)) {
    ShowInWindow(screen, "|07Finishing the renumbering of a run that was stopped...");
    CompleteRenamePlan(drives, directory);
  }
  // Runs on each pass that gets this far, whichever options are set.
  DeleteLeftovers(drives, directory, scan_path);

  if (options.nuke) {
    RunNuke(screen, drives, directory, scan_path, options.nuke_days, NowSeconds(clock));
  }
  if (options.pack_dupes) {
    RunPackDupes(screen, drives, directory, setup.Get(SetupRec::MaxDupes));
  }
  if (options.pack_scan) {
    // Counted afresh because NUKE may have shortened USERS.KS: with five of seven users left, the
    // selections to pack are 0 to 4.
    RunPackScan(screen, drives, scan_path, CountUsers(drives, directory), base_numbers);
  }
  ShowInWindow(screen, "|10Done!\r\n");
  return kMaintDone;
}

}  // namespace

int RunKsmaint(LocalScreen& screen, const platform::DriveMap& drives, std::string_view directory,
               const std::vector<std::string>& words, platform::Clock& clock) {
  const std::optional<MaintOptions> options = ParseMaintOptions(words);
  if (!options) {
    ShowMaintSyntax(screen);
    return kMaintDone;
  }
  ShowMaintBanner(screen);
  try {
    try {
      return Run(screen, drives, directory, *options, clock);
    } catch (const std::bad_alloc&) {
      // The handlers of one try do not catch what a sibling handler throws, so the inner try is
      // needed for this failure to reach the outer catch and be reported like the others.
      throw DosFailure(203, FailureLocation::Of(std::source_location::current()));
    }
  } catch (const DosFailure& failure) {
    WriteLocal(screen, "\r\n|07Runtime error " + std::to_string(failure.number()) + " at " +
                           failure.where().Text() + ".\r\n");
    return failure.number();
  }
}

}  // namespace ks
