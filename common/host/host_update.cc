#include "common/host/host_update.h"

#include <algorithm>
#include <string>

#include "common/host/history_rec.h"
#include "common/util/failure.h"
#include "common/util/record_file.h"

namespace ks {

namespace {

std::string UsersDat(const HostConfigRec& config) {
  return config.Get(HostConfigRec::DataPath) + "USERS.DAT";
}

uint8_t ChangedMail(int waiting, int change) {
  return static_cast<uint8_t>(std::clamp(waiting + change, 0, 255));
}

// Adds `count` to a 16-bit counter, wrapping as the host's word does.
void AddWord(Record* record, WordField field, int count) {
  record->Set(field, static_cast<uint16_t>(record->Get(field) + count));
}

void AddLong(Record* record, LongField field, int64_t amount) {
  record->Set(field, static_cast<int32_t>(
                         static_cast<uint32_t>(static_cast<int64_t>(record->Get(field)) + amount)));
}

// A negative credit setting charges the caller's debit, a positive one pays
// his credit.
void Charge(HostUserRec* user, int credit_setting, int count) {
  if (credit_setting < 0) {
    AddLong(user, HostUserRec::Debit, -static_cast<int64_t>(credit_setting) * count);
  } else {
    AddLong(user, HostUserRec::Credit, static_cast<int64_t>(credit_setting) * count);
  }
}

// Locks the last record of HISTORY.DAT, today's, and gives the number of
// records. The host keeps at least today's record; without one there is
// nothing to add to, and the door does not make one up (100). Should the
// host add a day while the lock is taken, the new last record is locked.
uint64_t LockLastRecord(RecordFile& history, platform::FileLock* lock) {
  uint64_t days = 0;
  CheckDos(history.Count(&days));
  for (;;) {
    if (days == 0) RaiseFailure(100);
    CheckDos(history.LockRecord(days - 1, lock));
    uint64_t now = 0;
    CheckDos(history.Count(&now));
    if (now == days) return days;
    days = now;
  }
}

}  // namespace

int SaveHostUser(const platform::DriveMap& drives, const HostConfigRec& config,
                 uint16_t user_number, HostUserRec* user, int waiting_mail_change) {
  RecordFile file(HostUserRec::kSize);
  HostUserRec disk;
  platform::FileLock lock;
  int error = file.Open(drives, UsersDat(config));
  if (error == 0) error = file.LockRecord(user_number, &lock);
  if (error == 0) error = file.Read(user_number, &disk);
  if (error == 0) {
    disk.Set(HostUserRec::TimeLeftToday, user->Get(HostUserRec::TimeLeftToday));
    disk.Set(HostUserRec::WaitingMail,
             ChangedMail(disk.Get(HostUserRec::WaitingMail), waiting_mail_change));
    error = file.Write(user_number, disk);
  }
  if (error != 0) {
    user->Set(HostUserRec::WaitingMail,
              ChangedMail(user->Get(HostUserRec::WaitingMail), waiting_mail_change));
    return error;
  }
  *user = disk;
  lock.Release();
  return file.Close();
}

void BumpUserCounters(const platform::DriveMap& drives, const PostingTerms& terms,
                      uint16_t user_number, const PostedCounts& counts, HostConfigRec* config,
                      HostUserRec* user) {
  const std::string data_path = config->Get(HostConfigRec::DataPath);

  RecordFile users(HostUserRec::kSize);
  CheckDos(users.Open(drives, UsersDat(*config)));
  platform::FileLock user_lock;
  CheckDos(users.LockRecord(user_number, &user_lock));
  HostUserRec disk;
  CheckDos(users.Read(user_number, &disk));
  AddWord(&disk, HostUserRec::FeedbackCount, counts.feedback);
  AddWord(&disk, HostUserRec::EmailCount, counts.emails);
  AddWord(&disk, HostUserRec::PostCount, counts.posts);
  Charge(&disk, terms.email_credit, counts.emails);
  Charge(&disk, terms.public_post_credit, counts.posts);
  CheckDos(users.Write(user_number, disk));
  user_lock.Release();
  CheckDos(users.Close());
  *user = disk;

  RecordFile history(HistoryRec::kSize);
  CheckDos(history.Open(drives, data_path + "HISTORY.DAT"));
  platform::FileLock day_lock;
  const uint64_t days = LockLastRecord(history, &day_lock);
  HistoryRec today;
  CheckDos(history.Read(days - 1, &today));
  AddWord(&today, HistoryRec::Posts, counts.posts);
  AddWord(&today, HistoryRec::Emails, counts.emails);
  AddWord(&today, HistoryRec::Feedback, counts.feedback);
  CheckDos(history.Write(days - 1, today));
  day_lock.Release();
  CheckDos(history.Close());

  RecordFile renegade(HostConfigRec::kSize);
  CheckDos(renegade.Open(drives, terms.renegade_path + "RENEGADE.DAT"));
  platform::FileLock config_lock;
  CheckDos(renegade.LockRecord(0, &config_lock));
  HostConfigRec fresh;
  CheckDos(renegade.Read(0, &fresh));
  AddLong(&fresh, HostConfigRec::PostCounter, counts.posts);
  CheckDos(renegade.Write(0, fresh));
  config_lock.Release();
  CheckDos(renegade.Close());
  *config = fresh;
}

void BumpWaitingMail(const platform::DriveMap& drives, const HostConfigRec& config,
                     uint16_t user_number) {
  RecordFile users(HostUserRec::kSize);
  CheckDos(users.Open(drives, UsersDat(config)));
  platform::FileLock lock;
  CheckDos(users.LockRecord(user_number, &lock));
  HostUserRec recipient;
  CheckDos(users.Read(user_number, &recipient));
  recipient.Set(HostUserRec::WaitingMail, ChangedMail(recipient.Get(HostUserRec::WaitingMail), 1));
  CheckDos(users.Write(user_number, recipient));
  lock.Release();
  CheckDos(users.Close());
}

}  // namespace ks
