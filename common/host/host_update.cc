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

// Adds `count` to a counter of 16 or 32 bits, held at the largest value the
// field takes rather than wrapping to a small one.
template <class Rec, class F>
void AddCount(Rec* record, F field, int64_t count) {
  record->Set(field, record->Get(field) + count);
}

// Adds to a 32-bit amount, wrapping as the host's own arithmetic does.
template <class Rec, class F>
void AddLong(Rec* record, F field, int64_t amount) {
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
  RecordFile file(config.profile().user.size);
  HostUserRec disk(config.profile());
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

  const HostProfile& profile = config->profile();
  RecordFile users(profile.user.size);
  CheckDos(users.Open(drives, UsersDat(*config)));
  platform::FileLock user_lock;
  CheckDos(users.LockRecord(user_number, &user_lock));
  HostUserRec disk(profile);
  CheckDos(users.Read(user_number, &disk));
  AddCount(&disk, HostUserRec::FeedbackCount, counts.feedback);
  AddCount(&disk, HostUserRec::EmailCount, counts.emails);
  AddCount(&disk, HostUserRec::PostCount, counts.posts);
  Charge(&disk, terms.email_credit, counts.emails);
  Charge(&disk, terms.public_post_credit, counts.posts);
  CheckDos(users.Write(user_number, disk));
  user_lock.Release();
  CheckDos(users.Close());
  *user = disk;

  RecordFile history(profile.history.size);
  CheckDos(history.Open(drives, data_path + "HISTORY.DAT"));
  platform::FileLock day_lock;
  const uint64_t days = LockLastRecord(history, &day_lock);
  HistoryRec today(profile);
  CheckDos(history.Read(days - 1, &today));
  AddCount(&today, HistoryRec::Posts, counts.posts);
  AddCount(&today, HistoryRec::Emails, counts.emails);
  AddCount(&today, HistoryRec::Feedback, counts.feedback);
  CheckDos(history.Write(days - 1, today));
  day_lock.Release();
  CheckDos(history.Close());

  // Written back at the size it was read: a host of a later release may
  // have grown the file meanwhile, and those bytes stay as they are.
  RecordFile renegade(config->size());
  CheckDos(renegade.Open(drives, terms.renegade_path + "RENEGADE.DAT"));
  platform::FileLock config_lock;
  CheckDos(renegade.LockRecord(0, &config_lock));
  HostConfigRec fresh(profile);
  CheckDos(renegade.Read(0, &fresh));
  AddLong(&fresh, HostConfigRec::PostCounter, counts.posts);
  CheckDos(renegade.Write(0, fresh));
  config_lock.Release();
  CheckDos(renegade.Close());
  fresh.SetEmailStem(config->EmailStem());
  *config = fresh;
}

void BumpWaitingMail(const platform::DriveMap& drives, const HostConfigRec& config,
                     uint16_t user_number) {
  RecordFile users(config.profile().user.size);
  CheckDos(users.Open(drives, UsersDat(config)));
  platform::FileLock lock;
  CheckDos(users.LockRecord(user_number, &lock));
  HostUserRec recipient(config.profile());
  CheckDos(users.Read(user_number, &recipient));
  recipient.Set(HostUserRec::WaitingMail, ChangedMail(recipient.Get(HostUserRec::WaitingMail), 1));
  CheckDos(users.Write(user_number, recipient));
  lock.Release();
  CheckDos(users.Close());
}

namespace {

// Reads record `n` of `file` under its lock, lets `change` change it and
// writes it back; 0 or the first DOS error.
template <class Rec, class Change>
int ChangeRecord(RecordFile& file, uint64_t n, Rec* record, Change change) {
  platform::FileLock lock;
  int error = file.LockRecord(n, &lock);
  if (error == 0) error = file.Read(n, record);
  if (error != 0) return error;
  change(record);
  return file.Write(n, *record);
}

int FirstError(int first, int next) { return first != 0 ? first : next; }

}  // namespace

int BookDownload(const platform::DriveMap& drives, std::string_view renegade_path,
                 const BookedDownload& download, HostConfigRec* config, HostUserRec* user) {
  const HostProfile& profile = config->profile();
  int error = 0;

  RecordFile users(profile.user.size);
  int users_error = users.Open(drives, UsersDat(*config));
  if (users_error == 0) {
    uint64_t count = 0;
    users_error = users.Count(&count);
    if (users_error == 0 && config->Get(HostConfigRec::UploaderCreditOn) != 0 &&
        download.uploader >= 0 && static_cast<uint64_t>(download.uploader) < count) {
      const int64_t credit =
          int64_t{config->Get(HostConfigRec::UploaderCredit) / 100} * download.cost;
      HostUserRec uploader(profile);
      users_error = ChangeRecord(users, static_cast<uint64_t>(download.uploader), &uploader,
                                 [&](HostUserRec* r) { AddLong(r, HostUserRec::Credit, credit); });
      // The uploader may be the caller himself.
      if (users_error == 0 && download.uploader == download.caller) *user = uploader;
    }
    HostUserRec disk(profile);
    const int caller_error = ChangeRecord(users, download.caller, &disk, [&](HostUserRec* r) {
      AddCount(r, HostUserRec::FilesDownloaded, 1);
      AddCount(r, HostUserRec::FilesDownloadedToday, 1);
      AddLong(r, HostUserRec::KbDownloaded, download.kilobytes);
      AddCount(r, HostUserRec::KbDownloadedToday, download.kilobytes);
      if (download.charge_caller) AddLong(r, HostUserRec::Debit, download.cost);
    });
    if (caller_error == 0) *user = disk;
    users_error = FirstError(users_error, caller_error);
    users_error = FirstError(users_error, users.Close());
  }
  error = FirstError(error, users_error);

  RecordFile history(profile.history.size);
  int history_error = history.Open(drives, config->Get(HostConfigRec::DataPath) + "HISTORY.DAT");
  if (history_error == 0) {
    uint64_t days = 0;
    history_error = history.Count(&days);
    if (history_error == 0 && days == 0) history_error = 100;
    if (history_error == 0) {
      HistoryRec today(profile);
      history_error = ChangeRecord(history, days - 1, &today, [&](HistoryRec* r) {
        AddCount(r, HistoryRec::Downloads, 1);
        AddLong(r, HistoryRec::DownloadKb, download.kilobytes);
      });
    }
    history_error = FirstError(history_error, history.Close());
  }
  error = FirstError(error, history_error);

  // Written back at the size it was read, as in BumpUserCounters.
  RecordFile renegade(config->size());
  int config_error = renegade.Open(drives, std::string(renegade_path) + "RENEGADE.DAT");
  if (config_error == 0) {
    HostConfigRec fresh(profile);
    config_error = ChangeRecord(renegade, 0, &fresh, [&](HostConfigRec* r) {
      AddLong(r, HostConfigRec::TotalDownloads, 1);
    });
    if (config_error == 0) {
      fresh.SetEmailStem(config->EmailStem());
      *config = fresh;
    }
    config_error = FirstError(config_error, renegade.Close());
  }
  return FirstError(error, config_error);
}

}  // namespace ks
