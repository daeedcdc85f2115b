// The door's writes into the host's user, history and configuration files.
//
// The BBS and other nodes change the same records at any time. Every update
// therefore re-reads the record from disk, changes only what this session
// changed, and writes it back at once, so that the others' changes survive;
// it holds the lock of the record's bytes from the re-read to the write, so
// that two nodes counting at the same moment lose no count (the host, which
// takes no lock, can still slip in between). The in-memory records passed in
// are refreshed with what was written. A lock not granted within 10 seconds
// is DOS error 33.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host/host_config_rec.h"
#include "common/host/host_user_rec.h"
#include "common/platform/dos_path.h"

namespace ks {

// Writes the session's changes to the caller's record `user_number` of
// DataPath + "USERS.DAT": the disk record is re-read, TimeLeftToday is taken
// from `*user`, and `waiting_mail_change` is added to the disk's WaitingMail
// (kept within 0..255), so a mail bump by another node meanwhile is kept.
// `*user` becomes the record written. Returns 0 or the DOS error, which the
// door's callers ignore. On failure nothing is written and the change is
// applied to `*user` alone.
int SaveHostUser(const platform::DriveMap& drives, const HostConfigRec& config,
                 uint16_t user_number, HostUserRec* user, int waiting_mail_change = 0);

struct PostedCounts {
  int posts = 0;     // public messages
  int emails = 0;    // e-mails and netmails
  int feedback = 0;  // e-mails to user 1
};

// What the sysop's setup says of a toss's counting: where RENEGADE.DAT lies
// and the credit (or, negative, the debit) of each e-mail and public post.
struct PostingTerms {
  std::string renegade_path;  // directory of RENEGADE.DAT, as the setup holds it
  int email_credit = 0;
  int public_post_credit = 0;
};

// The end of a toss: adds the counts to the caller's record (PostCount,
// EmailCount, FeedbackCount, and the credits or debits of `terms`), to the
// last record of HISTORY.DAT and to PostCounter of RENEGADE.DAT. `*user` and
// `*config` are refreshed from disk. Any failure raises DosFailure; an empty
// HISTORY.DAT is error 100.
void BumpUserCounters(const platform::DriveMap& drives, const PostingTerms& terms,
                      uint16_t user_number, const PostedCounts& counts, HostConfigRec* config,
                      HostUserRec* user);

// One more e-mail waiting for user `user_number`; WaitingMail stays at 255
// once there. Any failure raises DosFailure.
void BumpWaitingMail(const platform::DriveMap& drives, const HostConfigRec& config,
                     uint16_t user_number);

// One file sent to the caller, as the host books a download.
struct BookedDownload {
  uint16_t caller = 0;    // the caller's USERS.DAT record
  int32_t uploader = -1;  // the file's uploader; credited only when it is a record of USERS.DAT
  int64_t kilobytes = 0;  // the file's size div 1024
  int16_t cost = 0;       // the file's credit cost
  bool charge_caller = false;  // the credit system is on and the caller not exempt
};

// Books `download`: when UploaderCreditOn, the uploader's Credit grows by
// (UploaderCredit div 100) x cost (computed in 32 bits, so a large setting
// does not turn into a charge); the caller's FilesDownloaded and
// FilesDownloadedToday grow by 1, KbDownloaded and KbDownloadedToday by the
// kilobytes, and with charge_caller his Debit by the cost; the last record of
// HISTORY.DAT counts one download more and the kilobytes; TotalDownloads of
// RENEGADE.DAT (in `renegade_path`) grows by 1. Each record is locked,
// re-read, changed and written back as above; `*user` and `*config` are
// refreshed from what was written. Goes on past a failing file and returns
// the first DOS error, or 0.
int BookDownload(const platform::DriveMap& drives, std::string_view renegade_path,
                 const BookedDownload& download, HostConfigRec* config, HostUserRec* user);

}  // namespace ks
