// The toss journal of a node: TempPath + "TOSSJNL." + node number, the one
// post in flight of that node's toss, so that a toss that stopped between a
// post and its fingerprint (a killed door, a crash, a failed write to
// DUPES.KS) leaves nothing to post twice.
//
// A tosser posts a reply in three steps: the duplicate check holds DUPES.KS
// (DupeDatabase::CheckAndHold), the message is appended, and its
// fingerprint is recorded (AddHeld). A door that stops after the append but
// before the fingerprint leaves a reply posted that DUPES.KS does not know;
// without the journal the same packet tossed again would post it again.
// So, per reply:
//   - Begin, after the check and before the append, writes the journal's
//     one record: the post's fingerprint, the header file it goes to, that
//     file's number of whole records before the append, and the header as
//     it is given to the append, with a check value over them;
//   - End, once the fingerprint is recorded, settles it: the check value is
//     overwritten with its complement, so the record no longer counts.
// That is two writes in place to a file kept open for the toss. (Emptying
// the file instead costs the file system several times more than the
// writes: a block freed and taken again for every reply.)
//
// Recover, at the start of every toss, looks at the journals of every node
// in the temporary directory. A journal that holds a record with a good
// check value and whose lock can be taken at once (its node is not
// tossing: it stopped) is settled under the lock of DUPES.KS: when a header
// equal to the journal's, but for what the append fills in (TextStart,
// TextLength, NetDateText), stands in the header file at or after the
// recorded record, the post was made, and its fingerprint is recorded
// unless DUPES.KS already knows it; when none stands there, the post never
// happened and the next toss of the packet posts it. Either way the journal
// is then emptied. The search starts at the records counted before the
// append, so no older message matches; a header torn at the end (cut off
// by the next append) is not a post. Bytes that are not one whole record
// with a good check value were settled, or torn while they were written,
// before their post began: the journal is emptied.
//
// While a node tosses it holds the lock of its own journal (platform::
// FileLock, released however the process ends), so no other node settles a
// post that is still in flight. A toss that ends as it should deletes its
// journal; one that stopped leaves it for the next toss. Only names
// "TOSSJNL." + a decimal number are journals.
//
// The node's own journal is its toss's: a failure to open, lock, write,
// empty or delete it is unrecoverable (DosFailure), as is a failure to read
// a header file that exists. Another node's journal that cannot be opened,
// locked, read or emptied is passed over: it is looked at again by the next
// toss. A header file that no longer exists holds no post.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/doorfiles/dupe_database.h"
#include "common/doorfiles/dupe_rec.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record.h"

namespace ks {

// TempPath + "TOSSJNL." + node number in decimal.
std::string TossJournalFileName(std::string_view temp_path, int node_number);

// The one record of a journal that holds a post.
struct TossJournalRec : Record {
  static constexpr size_t kSize = 635;
  TossJournalRec() : Record(kSize) {}
  explicit TossJournalRec(std::string_view bytes) : Record(kSize, bytes) {}

  // crc32::Update over bytes 4 to the end, from crc32::kInitial.
  static constexpr LongField Check{0};
  static constexpr BytesField Fingerprint{4, DupeRec::kSize};
  // The header file's whole records before the append: where the post's
  // header may stand from.
  static constexpr LongField FirstRecord{49};
  static constexpr StrField HeaderFile{53, 255};  // DOS name of the .HDR
  static constexpr BytesField Header{309, MsgHeaderRec::kSize};

  // The check value of the bytes after Check.
  uint32_t CheckValue() const;
};

// What a journal holds of the post in flight.
struct PendingPost {
  DupeRec fingerprint;
  std::string header_file;    // the DOS name of the base's .HDR
  uint32_t first_record = 0;  // its whole records before the append
  MsgHeaderRec header;        // as given to the append
};

// `header` without what the append fills in (TextStart, TextLength and
// NetDateText cleared), for comparing a written header with the one given.
MsgHeaderRec WithoutAppendedFields(const MsgHeaderRec& header);

class TossJournal {
 public:
  TossJournal(const platform::DriveMap& drives, std::string_view temp_path, int node_number);
  TossJournal(const TossJournal&) = delete;
  TossJournal& operator=(const TossJournal&) = delete;

  // Opens this node's journal, creating it, and takes its lock (waiting as
  // for any lock, platform::kLockWaitMs).
  void Open();
  // Settles every journal left by a node that stopped, this node's own
  // included (Open first); the number of fingerprints recorded.
  int Recover(DupeDatabase& dupes);
  // Writes `post` as the post in flight.
  void Begin(const PendingPost& post);
  // The post's fingerprint is recorded: settles the record.
  void End();
  // Ends the toss: deletes the journal when no post is in flight (one that
  // is stays), releases the lock and closes it.
  void Close();

 private:
  // Settles the post that `journal` (open and locked) holds; true when it
  // recorded a fingerprint. Another node's journal that cannot be read or
  // emptied is left as it is (`own` false); this node's is a DosFailure.
  bool Settle(platform::File& journal, DupeDatabase& dupes, bool own);

  platform::DriveMap drives_;
  std::string temp_path_;
  std::string own_name_;  // "TOSSJNL." + node number
  std::string own_path_;  // TossJournalFileName
  platform::File file_;
  platform::FileLock lock_;
  bool holds_post_ = false;  // written by Begin, not yet settled
  uint32_t check_ = 0;       // the check value Begin wrote
};

}  // namespace ks
