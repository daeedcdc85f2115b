/*
 * Opens MBASES.DAT and counts, reads, writes and searches its records by record number.
 * OpenMessageBases hands its error back to the caller, while the other functions raise theirs
 * through CheckDos.
 */
#include "common/host/msg_base_list.h"

#include <string>

#include "common/util/failure.h"

namespace ks {

int OpenMessageBases(const platform::DriveMap& drives, const HostConfigRec& config,
                     MsgBaseFile* bases) {
  *bases = MsgBaseFile(config.profile());
  return bases->Open(drives, config.Get(HostConfigRec::DataPath) + "MBASES.DAT",
                     platform::OpenMode::kReadWrite);
}

uint64_t CountMessageBases(const MsgBaseFile& bases) {
  uint64_t count = 0;
  CheckDos(bases.Count(&count));
  return count;
}

void ReadMessageBase(MsgBaseFile& bases, uint64_t r, MsgBaseRec* base) {
  CheckDos(bases.Read(r, base));
}

void ReadMessageBase(RecordSweep& sweep, uint64_t r, MsgBaseRec* base) {
  CheckDos(sweep.Read(r, base));
}

void WriteMessageBase(MsgBaseFile& bases, uint64_t r, const MsgBaseRec& base) {
  CheckDos(bases.Write(r, base));
}

std::optional<uint64_t> FindBaseByNumber(MsgBaseFile& bases, uint16_t number, MsgBaseRec* base) {
  const uint64_t count = CountMessageBases(bases);
  // A separate record takes each read, so `*base` is assigned only on a match.
  MsgBaseRec candidate = bases.NewRecord();
  for (uint64_t r = 0; r < count; ++r) {
    ReadMessageBase(bases, r, &candidate);
    if (candidate.Get(MsgBaseRec::BaseNumber) == number) {
      *base = candidate;
      return r;
    }
  }
  return std::nullopt;
}

void MarkHasNewPosts(MsgBaseFile& bases, uint64_t r, MsgBaseRec* base) {
  MsgBaseRec fresh = bases.NewRecord();
  ReadMessageBase(bases, r, &fresh);
  // This check needs no lock: when the flag is already set, nothing is written.
  if (!fresh.HasFlag(MsgBaseRec::kHasNewPosts)) {
    platform::FileLock lock;
    CheckDos(bases.LockRecord(r, &lock));
    // Another node may have changed the record before the lock was granted; writing back the
    // earlier read would undo that change.
    ReadMessageBase(bases, r, &fresh);
    fresh.SetFlag(MsgBaseRec::kHasNewPosts, true);
    WriteMessageBase(bases, r, fresh);
  }
  *base = fresh;
}

}  // namespace ks
