// USERS.KS, open for the session, and the current caller's door record.
//
// The door holds one DoorUserRec, the caller's, with its record number
// (UserRecordNumber). At session start the session calls, in order:
//   OpenAndFindUser; when it answers "new", shows KS_NUSER.HLP and calls
//   CreateUser; prepares the area selection (which reads LastVisit); then
//   StampLastVisit.
// Every module that changes a setting changes user() and calls SaveUser. The
// record is read once and never re-read: each save writes the whole record
// from memory at the caller's own record number, and no other record.
//
// The caller's record is the first one whose RealName equals his host real
// name in proper case, which is equality that ignores the case of A-Z only;
// other bytes (the code page's own letters included) must match exactly. A
// partial record at the end of the file is not a record: it is not searched,
// and a new record lands after it, on a record boundary (record_append.h).
// A new record is one append on an O_APPEND descriptor and its number is
// where it landed, so two new callers on two nodes never share a record.
//
// Any I/O failure on USERS.KS is unrecoverable (DosFailure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/doorfiles/door_user_rec.h"
#include "common/doorfiles/setup_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"

namespace ks {

// DoorPath + "USERS.KS".
std::string DoorUsersFileName(std::string_view door_path);

// Whether two real names are equal once both are in proper case.
bool SameRealName(std::string_view a, std::string_view b);

// The record of a caller entering the door for the first time: all zero but
// his names (cut to 36), the host user number, hotkeys on, the sysop's
// archiver and protocol for new users, own area selection, both private
// pseudo-areas selected, e-mail deleted after sending, numeric extensions.
DoorUserRec NewDoorUser(const HostUserRec& host_user, uint16_t host_user_number,
                        const SetupRec& setup);

class DoorUsers {
 public:
  // The most records a 16-bit UserRecordNumber can name.
  static constexpr uint64_t kMaxRecords = 65536;

  // Opens DoorUsersFileName(door_path) read/write, creating it empty when it
  // does not exist, and searches it for `real_name`. When found, the record is loaded and
  // UserRecordNumber set. Returns true when the caller has no record.
  bool OpenAndFindUser(const platform::DriveMap& drives, std::string_view door_path,
                       std::string_view real_name);
  // Appends NewDoorUser(...) as the caller's record and makes it current.
  // A file already holding kMaxRecords records is failure 101.
  void CreateUser(const HostUserRec& host_user, uint16_t host_user_number, const SetupRec& setup);
  // Writes user() as record UserRecordNumber.
  void SaveUser();
  // LastVisit := now (seconds since 1970), then saves.
  void StampLastVisit(int32_t now);
  void CloseUsers();

  DoorUserRec& user() { return user_; }
  const DoorUserRec& user() const { return user_; }
  uint16_t UserRecordNumber() const { return record_number_; }

 private:
  platform::DriveMap drives_;
  std::string file_name_;
  RecordFile users_{DoorUserRec::kSize};
  platform::File appender_;  // opened for the first new record
  DoorUserRec user_;
  uint16_t record_number_ = 0;
};

}  // namespace ks
