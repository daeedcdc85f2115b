/*
 * Flags the listed e-mail headers as deleted in place, then takes the number newly flagged off the
 * user's waiting count in one save.
 */
#include "common/host/msg_email.h"

#include "common/host/host_update.h"
#include "common/host/msg_files.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/directory.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"

namespace ks {

int MarkEmailDeleted(const platform::DriveMap& drives, const HostConfigRec& config,
                     uint16_t user_number, HostUserRec* user, std::span<const uint64_t> numbers) {
  const MsgBaseFiles email = FilesOfEmail(config);
  if (!platform::RegularFileExists(drives, email.header_file)) return 0;

  RecordFile headers(MsgHeaderRec::kSize);
  CheckDos(OpenHeaderFile(drives, email, HeaderAccess::kUpdate, &headers));
  uint64_t count = 0;
  CheckDos(headers.Count(&count));
  int marked = 0;
  MsgHeaderRec header;
  for (uint64_t n : numbers) {
    // Records are read from 0, so with 3 headers the numbers 1 to 3 become records 0 to 2, and n -
    // 1 never wraps below zero.
    if (n == 0 || n > count) continue;
    CheckDos(headers.Read(n - 1, &header));
    // Each mark is written before the next read, so a number listed twice meets its own mark here
    // and counts once.
    if (header.HasStatus(MsgHeaderRec::kDeleted)) continue;
    header.Set(MsgHeaderRec::StatusBits,
               static_cast<uint8_t>(header.Get(MsgHeaderRec::StatusBits) | MsgHeaderRec::kDeleted));
    CheckDos(headers.Write(n - 1, header));
    ++marked;
  }
  // The door's callers ignore a failure to save the user record.
  SaveHostUser(drives, config, user_number, user, -marked);
  CheckDos(headers.Close());
  return marked;
}

}  // namespace ks
