/*
 * Carries out a renumbering of users so that it can be stopped and resumed. MakeRenamePlan puts
 * the new users file and then the encoded plan in place before CarryOut makes the first change;
 * CompleteRenamePlan decodes a plan found later and enters the same CarryOut at its recorded
 * phase. The plan file's existence marks the change as committed, and its phase byte tells which
 * renames may still be repeated.
 */
#include "maint/rename_plan.h"

#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "maint/maint_files.h"
#include "maint/rename_plan_rec.h"
#include "maint/replace_file.h"
#include "maint/scan_directory.h"

namespace ks {

namespace {

struct Plan {
  std::string scan_path;
  uint8_t phase = RenamePlanHeaderRec::kMovingAside;
  std::vector<PlannedStep> steps;
};

std::string Encode(const Plan& plan) {
  RenamePlanHeaderRec header;
  header.Set(RenamePlanHeaderRec::Signature, RenamePlanHeaderRec::kSignature);
  header.Set(RenamePlanHeaderRec::Phase, plan.phase);
  header.Set(RenamePlanHeaderRec::StepCount, static_cast<int32_t>(plan.steps.size()));
  header.Set(RenamePlanHeaderRec::ScanPath, plan.scan_path);
  std::string bytes(header.view());
  for (const PlannedStep& step : plan.steps) {
    RenameStepRec rec;
    rec.Set(RenameStepRec::Kind, step.remove ? RenameStepRec::kDelete : RenameStepRec::kMove);
    rec.Set(RenameStepRec::From, static_cast<int32_t>(step.from));
    rec.Set(RenameStepRec::To, static_cast<int32_t>(step.to));
    bytes += rec.view();
  }
  return bytes;
}

// The plan in `bytes`; failure 100 unless it is whole and of known kinds.
Plan Decode(std::string_view bytes) {
  if (bytes.size() < RenamePlanHeaderRec::kSize) RaiseFailure(100);
  RenamePlanHeaderRec header(bytes);
  const int32_t count = header.Get(RenamePlanHeaderRec::StepCount);
  const uint8_t phase = header.Get(RenamePlanHeaderRec::Phase);
  // A negative count is ruled out before it is cast to size_t for the length test. The length must
  // match exactly, 74 + 2 x 9 = 92 bytes for two steps, which refuses a cut-off plan as well as
  // one with extra bytes.
  if (header.Get(RenamePlanHeaderRec::Signature) != RenamePlanHeaderRec::kSignature ||
      (phase != RenamePlanHeaderRec::kMovingAside && phase != RenamePlanHeaderRec::kNaming) ||
      count < 0 ||
      bytes.size() !=
          RenamePlanHeaderRec::kSize + static_cast<size_t>(count) * RenameStepRec::kSize)
    RaiseFailure(100);
  Plan plan;
  plan.phase = phase;
  plan.scan_path = header.Get(RenamePlanHeaderRec::ScanPath);
  for (int32_t i = 0; i < count; ++i) {
    RenameStepRec rec(bytes.substr(RenamePlanHeaderRec::kSize + i * RenameStepRec::kSize));
    const uint8_t kind = rec.Get(RenameStepRec::Kind);
    if (kind != RenameStepRec::kDelete && kind != RenameStepRec::kMove) RaiseFailure(100);
    plan.steps.push_back({kind == RenameStepRec::kDelete,
                          static_cast<uint32_t>(rec.Get(RenameStepRec::From)),
                          static_cast<uint32_t>(rec.Get(RenameStepRec::To))});
  }
  return plan;
}

std::string ScanName(uint32_t n, std::string_view extension = kScanExtension) {
  return std::to_string(n) + std::string(extension);
}

void RenameIfPresent(ScanDirectory& scan, const std::string& from, const std::string& to) {
  if (scan.Exists(from)) CheckDos(scan.Rename(from, to));
}

// Records that phase 1 is done; the byte reaches the disk before phase 2.
void RecordNamingPhase(const platform::DriveMap& drives, const std::string& plan_name) {
  platform::File plan;
  CheckDos(plan.Open(drives, plan_name, platform::OpenMode::kReadWrite));
  const uint8_t phase = RenamePlanHeaderRec::kNaming;
  // Only this byte is overwritten, so the length and the steps stay as Decode expects them.
  CheckDos(plan.WriteAt(RenamePlanHeaderRec::Phase.offset, &phase, 1));
  CheckDos(plan.Sync());
  CheckDos(plan.Close());
}

void CarryOut(const platform::DriveMap& drives, std::string_view directory, const Plan& plan) {
  const std::string plan_name = RenamePlanName(directory);
  ScanDirectory scan(drives, plan.scan_path);
  // A plan already in the naming phase must skip this block: some .SCN files may carry their new
  // numbers by then, and the steps would delete or move them as if they were old ones.
  if (plan.phase == RenamePlanHeaderRec::kMovingAside) {
    const std::string new_users = NewUsersName(directory);
    // MakeRenamePlan had this file on the disk before the plan existed, so its absence means an
    // earlier run already renamed it.
    if (platform::RegularFileExists(drives, new_users)) {
      CheckDos(platform::RenameFile(drives, new_users, InDirectory(directory, kMaintUsersFile)));
    }
    for (const PlannedStep& step : plan.steps) {
      const std::string old_name = ScanName(step.from);
      if (!scan.Exists(old_name)) continue;
      if (step.remove) {
        CheckDos(scan.Delete(old_name));
      } else {
        // Say 1 is removed, 2 becomes 1 and 3 becomes 2. With direct renames to .SCN, a rerun
        // could find user 3's file as 2.SCN and move it on to 1.SCN; the .SC~ name keeps new
        // numbers apart from old ones.
        CheckDos(scan.Rename(old_name, ScanName(step.to, kMovedScanExtension)));
      }
    }
    RecordNamingPhase(drives, plan_name);
  }
  for (const PlannedStep& step : plan.steps) {
    // A missing .SC~ was either named already or belongs to a user who had no selection file.
    if (!step.remove)
      RenameIfPresent(scan, ScanName(step.to, kMovedScanExtension), ScanName(step.to));
  }
  // This comes last: a stop before it makes the next run repeat the naming phase, whose finished
  // steps are skipped.
  CheckDos(platform::DeleteFile(drives, plan_name));
}

}  // namespace

std::string RenamePlanName(std::string_view directory) {
  return InDirectory(directory, kRenamePlanFile);
}

std::string NewUsersName(std::string_view directory) {
  return InDirectory(directory, kNewUsersFile);
}

void MakeRenamePlan(const platform::DriveMap& drives, std::string_view directory,
                    std::string_view scan_path, std::string_view new_users,
                    const std::vector<PlannedStep>& steps) {
  // USERS.$$$ first: the plan names it, so it must be whole once the plan is.
  platform::File users;
  CheckDos(users.Open(drives, NewUsersName(directory), platform::OpenMode::kCreate));
  CheckDos(users.WriteAt(0, new_users.data(), new_users.size()));
  CheckDos(users.Sync());
  CheckDos(users.Close());

  Plan plan{std::string(scan_path), RenamePlanHeaderRec::kMovingAside, steps};
  // Up to here a stop leaves USERS.KS as it was; once the plan has its name, the change can only
  // be carried forward.
  ReplaceFile(drives, RenamePlanName(directory), InDirectory(directory, kNewRenamePlanFile),
              Encode(plan));
  CarryOut(drives, directory, plan);
}

bool RenamePlanPending(const platform::DriveMap& drives, std::string_view directory) {
  return platform::RegularFileExists(drives, RenamePlanName(directory));
}

void CompleteRenamePlan(const platform::DriveMap& drives, std::string_view directory) {
  std::string bytes;
  CheckDos(platform::ReadWholeFile(drives, RenamePlanName(directory), &bytes));
  // The scan path comes from the plan, not from the caller, so the renames go on in the directory
  // they began in.
  CarryOut(drives, directory, Decode(bytes));
}

void DeleteLeftovers(const platform::DriveMap& drives, std::string_view directory,
                     std::string_view scan_path) {
  // While a plan waits, USERS.$$$ and the .SC~ files may be the only copies of what it still has
  // to put in place, so it must be completed before this runs.
  DeleteIfPresent(drives, NewUsersName(directory));
  DeleteIfPresent(drives, InDirectory(directory, kNewDupesFile));
  DeleteIfPresent(drives, InDirectory(directory, kNewRenamePlanFile));
  for (std::string_view extension : {kMovedScanExtension, kPackedScanExtension}) {
    const std::string pattern = std::string(scan_path) + "*" + std::string(extension);
    for (const platform::FoundFile& found : platform::FindFiles(drives, pattern)) {
      const std::string stem = found.name.substr(0, found.name.size() - extension.size());
      // Only purely numeric stems match the names made here: 12.SC~ is deleted, OLD.SC~ stays.
      if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos) continue;
      CheckDos(platform::DeleteFile(drives, std::string(scan_path) + found.name));
    }
  }
}

}  // namespace ks
