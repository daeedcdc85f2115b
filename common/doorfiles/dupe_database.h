// The duplicate check of one toss against DUPES.KS (DoorPath + "DUPES.KS").
//
// A tosser makes one DupeDatabase when it starts and asks CheckAndAdd once
// per reply that is about to be posted. The answer is the one a scan of the
// whole file at that moment would give, but the file is read only once:
//   - the first check opens the file (creating it empty when it does not
//     exist) and reads every whole record into memory;
//   - every check first reads the records that other nodes appended since the
//     last look, so their replies count as well;
//   - a new fingerprint is appended in one write on an O_APPEND descriptor
//     and kept in memory, so a toss of N replies against M records costs
//     O(N + M).
// Two nodes that check an equal reply at the same moment both append it; the
// order of the file decides: after its own append a check reads what landed
// before its record, and when an equal record is there it answers duplicate.
// So exactly one of them posts.
//
// A partial record at the end of the file (a writer that was cut off) is not
// a record and is not compared. The next append completes it with zero bytes
// in the same write, so the new record lands on a record boundary and no byte
// another node may have appended in the meantime is cut away
// (record_append.h); from then on it is a record like any other.
//
// A file that cannot be opened disables the check for that reply: the answer
// is "not a duplicate" and nothing is recorded; the next check tries again.
// A read or write error once the file is open is unrecoverable (DosFailure).
// The door never rewrites the file; KSMAINT's PACKDUPES cuts it back, and
// must not run during a toss. Should the file be found shorter than what was
// read, it is read again from the start.
#pragma once

#include <array>
#include <cstdint>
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

  // Ends the toss: closes the file.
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

  platform::DriveMap drives_;
  std::string file_name_;
  RecordFile records_{DupeRec::kSize};  // reads and counts
  platform::File appender_;             // appends
  std::unordered_set<Key, KeyHash> keys_;
  uint64_t loaded_ = 0;  // records 0 .. loaded_ - 1 are in keys_
};

}  // namespace ks
