// The list of message bases, DataPath + "MBASES.DAT", open for the session.
//
// The file is opened read/write at start-up and stays open. A module reads
// record r into its current-base buffer and, when it changes the base,
// writes it back at the same position. The number of bases is the file size
// in whole records: a partial record at the end (a writer cut off) is not a
// base. A read or write failure on MBASES.DAT is unrecoverable.
#pragma once

#include <cstdint>
#include <optional>

#include "common/host/host_config_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"
#include "common/util/record_sweep.h"

namespace ks {

// MBASES.DAT, and the generation its records are read in.
class MsgBaseFile : public RecordFile {
 public:
  // Bound to generation A until OpenMessageBases opens the host's file.
  MsgBaseFile() : MsgBaseFile(GenerationA()) {}
  explicit MsgBaseFile(const HostProfile& profile)
      : RecordFile(profile.base.size), profile_(&profile) {}

  const HostProfile& profile() const { return *profile_; }
  // An empty base record of the file's generation.
  MsgBaseRec NewRecord() const { return MsgBaseRec(*profile_); }

 private:
  const HostProfile* profile_;
};

// Opens DataPath + "MBASES.DAT" read/write as `*bases`, with the records of
// the configuration's generation. Returns 0 or the DOS error (start-up reports it).
int OpenMessageBases(const platform::DriveMap& drives, const HostConfigRec& config,
                     MsgBaseFile* bases);

// The number of bases; raises DosFailure when the size cannot be taken.
uint64_t CountMessageBases(const MsgBaseFile& bases);

// Reads record `r` whole into `*base`. A record that is missing or partial
// (r not below CountMessageBases) or a read error raises DosFailure.
void ReadMessageBase(MsgBaseFile& bases, uint64_t r, MsgBaseRec* base);

// The same within a pass over the file (RecordSweep): records as they were
// when their block was read, for passes that never write them back.
void ReadMessageBase(RecordSweep& sweep, uint64_t r, MsgBaseRec* base);

// Writes `base` whole as record `r`; a failure raises DosFailure.
void WriteMessageBase(MsgBaseFile& bases, uint64_t r, const MsgBaseRec& base);

// The first record, in file order, whose BaseNumber is `number`; `*base`
// holds it when found and is unchanged otherwise.
std::optional<uint64_t> FindBaseByNumber(MsgBaseFile& bases, uint16_t number, MsgBaseRec* base);

// Sets HasNewPosts in record `r` for the host's mail export. The record is
// re-read, changed and written back at once under the lock of its bytes, so
// that what the sysop or another node changed in it meanwhile survives;
// `*base` becomes the record as on disk. A record read with the flag set
// already is left as it is: writing it would change no byte. A lock not
// granted in time raises DosFailure 33.
void MarkHasNewPosts(MsgBaseFile& bases, uint64_t r, MsgBaseRec* base);

}  // namespace ks
