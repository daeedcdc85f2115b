// NUKE's changes, made so that a run stopped at any moment loses nothing.
//
// Removing users renumbers the ones behind them: USERS.KS is replaced and
// each moving user's <n>.SCN is renamed to his new number. Those changes
// cannot all happen at once, so before the first of them the whole plan is
// written to KSMAINT.JNL in the door's data directory (renamed into place
// whole). The plan then runs in two phases, each of whose steps may be done
// again without harm:
//   1. USERS.$$$ (the new USERS.KS, already on the disk) is renamed to
//      USERS.KS; each removed user's <n>.SCN is deleted and each moving
//      user's <n>.SCN renamed aside to <new n>.SC~. No .SCN name is created
//      in this phase, so a step whose .SCN is gone is one already done.
//   2. Each <new n>.SC~ is renamed to <new n>.SCN. No .SC~ name is created
//      in this phase.
// The phase is recorded in the plan (and reaches the disk) before the
// second begins; the plan is deleted when both are done. A run that finds a
// plan carries it out from the start of its recorded phase before anything
// else, so every kept user ends with his own area selection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

struct PlannedStep {
  bool remove = false;  // true: the user `from` is removed; else he becomes `to`
  uint32_t from = 0;
  uint32_t to = 0;
};

// `directory` + "KSMAINT.JNL", the plan; `directory` + "USERS.$$$", the new
// USERS.KS before it takes the name.
std::string RenamePlanName(std::string_view directory);
std::string NewUsersName(std::string_view directory);

// Writes `new_users` as USERS.$$$ and `steps` (for the area selection files
// in `scan_path`) as the plan, then carries the plan out. Any failure is
// unrecoverable (DosFailure) and leaves the plan for the next run.
void MakeRenamePlan(const platform::DriveMap& drives, std::string_view directory,
                    std::string_view scan_path, std::string_view new_users,
                    const std::vector<PlannedStep>& steps);

// Whether a plan is waiting to be carried out.
bool RenamePlanPending(const platform::DriveMap& drives, std::string_view directory);

// Carries out a waiting plan to its end and deletes it. A plan that cannot
// be read whole is failure 100: it is left for the sysop to look at.
void CompleteRenamePlan(const platform::DriveMap& drives, std::string_view directory);

// With no plan waiting: deletes what a stopped run may have left, the
// temporary USERS.$$$ and KSMAINT.$$$ in `directory` and every <n>.SC~ and
// <n>.SC$ in `scan_path`.
void DeleteLeftovers(const platform::DriveMap& drives, std::string_view directory,
                     std::string_view scan_path);

}  // namespace ks
