// The duplicate check of one toss against DUPES.KS (DoorPath + "DUPES.KS").
//
// A tosser makes one DupeDatabase when it starts and asks it once per reply
// that is about to be posted. The answer is the one a scan of the whole file
// at that moment would give, but the file is read only once:
//   - the first check opens the file (creating it empty when it does not
//     exist) and reads every whole record into memory;
//   - every check first reads the records that other nodes appended since the
//     last look, so their replies count as well;
//   - a new fingerprint is appended in one write and kept in memory, so a
//     toss of N replies against M records costs O(N + M).
// A check holds the file's lock (record_append.h) from the look to the
// append, so two nodes checking an equal reply at the same moment are
// answered one after the other: exactly one of them posts it.
//
// CheckAndHold lets the tosser post between the check and the record: the
// lock is held until AddHeld appends the fingerprint, after the post. The
// post takes the locks of the base's files inside it, so every node takes
// DUPES.KS first and no two nodes wait for each other. A reply is then
// recorded only once it is posted, so a door killed in between never loses
// one. (Recording first would skip that reply for ever.) That the post was
// made is known from the tosser's journal (toss_journal.h): the next toss
// finds the post and records its fingerprint, so the reply is not posted a
// second time. Under the lock no other node posts an equal reply meanwhile.
//
// A partial record at the end of the file was torn by a writer that died
// mid-write. Since a fingerprint is written only after its post, a tail that
// holds the whole compared key counts as that reply's record; a shorter one
// is compared with nothing. The next append completes it with zero bytes in
// the same write, so the new record lands on a record boundary; from then on
// it is a record like any other.
//
// A file that cannot be opened disables the check for that reply: the answer
// is "not a duplicate" and nothing is recorded; the next check tries again.
// A read or write error once the file is open, and a lock not granted within
// 10 seconds (33), are unrecoverable (DosFailure). The door never rewrites
// the file; KSMAINT's PACKDUPES cuts it back, and must not run during a toss.
// Should the file be found shorter than what was read, it is read again from
// the start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/doorfiles/dupe_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"

namespace ks {

// DoorPath + "DUPES.KS".
std::string DupesFileName(std::string_view door_path);

class DupeDatabase {
 public:
  DupeDatabase(const platform::DriveMap& drives, std::string_view door_path);

  // True when a record equal to `record` is in DUPES.KS; otherwise appends
  // `record` and returns false.
  bool CheckAndAdd(const DupeRec& record);

  // True when a record equal to `record` is in DUPES.KS. Otherwise the file
  // stays locked and `record` is held until AddHeld, and false is returned.
  // A hold left from the check before is dropped unrecorded.
  bool CheckAndHold(const DupeRec& record);
  // Appends the record held by CheckAndHold and releases the file; nothing
  // when no record is held.
  void AddHeld();
  // Drops the record held by CheckAndHold unrecorded and releases the file.
  void DropHeld();
  // True while CheckAndHold holds a record (not when the file could not be
  // opened: then nothing is held, nor recorded).
  bool holds() const { return held_.has_value(); }

  // Ends the toss: drops a hold and closes the file.
  void Close();

 private:
  using Key = std::array<uint8_t, DupeRec::kKeySize>;
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };

  static Key KeyOf(const DupeRec& record);
  bool Open();
  // Reads records from `loaded_` up to `end` into memory; true when one of
  // them equals `key`.
  bool ReadUpTo(uint64_t end, const Key& key);
  // Under the lock: reads what was appended since the last look; true when
  // `key` is known.
  bool Known(const Key& key);

  platform::DriveMap drives_;
  std::string file_name_;
  RecordFile records_{DupeRec::kSize};  // reads and counts
  platform::File appender_;             // appends and holds the lock
  platform::FileLock lock_;             // held from a check to its record
  std::optional<DupeRec> held_;         // the record CheckAndHold keeps
  std::unordered_set<Key, KeyHash> keys_;
  uint64_t loaded_ = 0;        // records 0 .. loaded_ - 1 are in keys_
  uint64_t checked_size_ = 0;  // the size found by the check that holds the lock
};

}  // namespace ks
