/*
 * Finds the caller's record by real name or appends a new one, then holds it in memory and writes
 * it back whole at its record number. OpenAndFindUser must run first, since it stores the drives
 * and file name that CreateUser reuses. Reads and saves go through users_, appends through the
 * separate appender_, and CloseUsers closes both.
 */
#include "common/doorfiles/door_users.h"

#include "common/util/failure.h"
#include "common/util/record_append.h"
#include "common/util/text.h"

namespace ks {

std::string DoorUsersFileName(std::string_view door_path) {
  return std::string(door_path) + "USERS.KS";
}

bool SameRealName(std::string_view a, std::string_view b) { return ProperCase(a) == ProperCase(b); }

DoorUserRec NewDoorUser(const HostUserRec& host_user, uint16_t host_user_number,
                        const SetupRec& setup) {
  // LastVisit is left at 0, which tells the area selection that this caller has not been here
  // before.
  DoorUserRec user;
  user.Set(DoorUserRec::UserName, host_user.Get(HostUserRec::Name));
  user.Set(DoorUserRec::RealName, host_user.Get(HostUserRec::RealName));
  user.Set(DoorUserRec::HostUserNumber, host_user_number);
  user.Set(DoorUserRec::Flags, DoorUserRec::kHotkeys);
  user.Set(DoorUserRec::ArchiverIndex, setup.Get(SetupRec::NewUserArchiver));
  user.Set(DoorUserRec::ProtocolIndex, setup.Get(SetupRec::NewUserProtocol));
  user.Set(DoorUserRec::OwnAreaConfig, 1);
  user.Set(DoorUserRec::ScanPrivateMail, 1);
  user.Set(DoorUserRec::ScanPrivateNetmail, 1);
  user.Set(DoorUserRec::NukeEmail, 1);
  user.Set(DoorUserRec::NumericExtensions, 1);
  return user;
}

bool DoorUsers::OpenAndFindUser(const platform::DriveMap& drives, std::string_view door_path,
                                std::string_view real_name) {
  drives_ = drives;
  file_name_ = DoorUsersFileName(door_path);
  CheckDos(users_.Open(drives_, file_name_, platform::OpenMode::kOpenAlways));
  uint64_t count = 0;
  CheckDos(users_.Count(&count));
  // The highest index searched is then 65535, which the cast to uint16_t below keeps intact.
  if (count > kMaxRecords) count = kMaxRecords;  // later records cannot be numbered
  DoorUserRec candidate;
  for (uint64_t n = 0; n < count; ++n) {
    CheckDos(users_.Read(n, &candidate));
    if (SameRealName(candidate.Get(DoorUserRec::RealName), real_name)) {
      user_ = candidate;
      record_number_ = static_cast<uint16_t>(n);
      return false;
    }
  }
  // user_ and record_number_ are untouched here. On a fresh object the number is still 0, so
  // CreateUser must come before any save, or record 0 would be overwritten.
  return true;
}

void DoorUsers::CreateUser(const HostUserRec& host_user, uint16_t host_user_number,
                           const SetupRec& setup) {
  DoorUserRec user = NewDoorUser(host_user, host_user_number, setup);
  if (!appender_.is_open()) {
    CheckDos(appender_.Open(drives_, file_name_, platform::OpenMode::kReadWrite));
  }
  uint64_t number = 0;
  // The number comes from the append, not from the count taken at look-up, because another node
  // may have added records in between.
  CheckDos(AppendOnRecordBoundary(appender_, DoorUserRec::kSize, user.view(), &number));
  // The record is written, but a number that UserRecordNumber and the .SCN
  // file name cannot hold would share another caller's selection file.
  if (number >= kMaxRecords) RaiseFailure(101);
  user_ = user;
  record_number_ = static_cast<uint16_t>(number);
}

void DoorUsers::SaveUser() { CheckDos(users_.Write(record_number_, user_)); }

void DoorUsers::StampLastVisit(int32_t now) {
  user_.Set(DoorUserRec::LastVisit, now);
  SaveUser();
}

void DoorUsers::CloseUsers() {
  // A failed close of the appender must not keep users_ open, so both are closed before the first
  // error is raised.
  int error = appender_.is_open() ? appender_.Close() : 0;
  if (users_.is_open()) {
    int close_error = users_.Close();
    if (error == 0) error = close_error;
  }
  CheckDos(error);
}

}  // namespace ks
