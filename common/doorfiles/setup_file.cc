/*
 * Builds the path of SETUP.KS and loads its first record.
 */
#include "common/doorfiles/setup_file.h"

#include "common/util/record_file.h"

namespace ks {

std::string SetupFileName(std::string_view directory) {
  return std::string(directory) + "SETUP.KS";
}

int LoadSetup(const platform::DriveMap& drives, std::string_view file_name, SetupRec* setup) {
  // Cleared before the open, so a failed open leaves zeros, not earlier settings.
  setup->Clear();
  RecordFile file(SetupRec::kSize);
  if (int error = file.Open(drives, file_name, platform::OpenMode::kRead)) return error;
  return file.Read(0, setup);
}

}  // namespace ks
