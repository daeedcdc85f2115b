#include "common/host/email_base_record.h"

#include "common/host/email_base_rec.h"
#include "common/host/safe_file_stem.h"
#include "common/util/record_file.h"

namespace ks {

std::string EmailBaseStem(const platform::DriveMap& drives, std::string_view data_path) {
  RecordFile file(EmailBaseRec::kSize);
  if (file.Open(drives, std::string(data_path) + "MEMAIL.DAT", platform::OpenMode::kRead) != 0) {
    return std::string(kDefaultEmailStem);
  }
  EmailBaseRec base;
  const int error = file.Read(0, &base);
  file.Close();
  if (error != 0) return std::string(kDefaultEmailStem);
  std::string stem = base.Get(EmailBaseRec::FileStem);
  return IsSafeFileStem(stem) ? stem : std::string(kDefaultEmailStem);
}

}  // namespace ks
