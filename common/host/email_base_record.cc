/*
 * Takes the file stem out of record 0 of MEMAIL.DAT and falls back to the default at each step
 * that can fail: the open, the read and the check of the stem.
 */
#include "common/host/email_base_record.h"

#include "common/host/msg_base_rec.h"
#include "common/host/safe_file_stem.h"
#include "common/util/record_file.h"

namespace ks {

std::string EmailBaseStem(const platform::DriveMap& drives, std::string_view data_path) {
  // Only the later generations keep MEMAIL.DAT, in their MBASES.DAT layout.
  MsgBaseRec base(ProfileOf(HostGeneration::kC2));
  RecordFile file(base.size());
  if (file.Open(drives, std::string(data_path) + "MEMAIL.DAT", platform::OpenMode::kRead) != 0) {
    return std::string(kDefaultEmailStem);
  }
  const int error = file.Read(0, &base);
  // Closed before the error is looked at, so both outcomes leave the file closed.
  file.Close();
  if (error != 0) return std::string(kDefaultEmailStem);
  std::string stem = base.Get(MsgBaseRec::FileStem);
  return IsSafeFileStem(stem) ? stem : std::string(kDefaultEmailStem);
}

}  // namespace ks
