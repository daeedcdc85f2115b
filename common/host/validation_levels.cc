/*
 * Finds the level by two routes: a scan of fixed-size records from VALIDATE.DAT up to the first
 * match, or one byte at a computed offset in a record already in memory. Both answer nullopt when
 * there is no level to give.
 */
#include "common/host/validation_levels.h"

#include <string>

#include "common/util/record_file.h"

namespace ks {

std::optional<uint8_t> NewUserLevelOfValidateFile(const platform::DriveMap& drives,
                                                  std::string_view data_path) {
  RecordFile file(ValidationLevelRec::kSize);
  if (file.Open(drives, std::string(data_path) + "VALIDATE.DAT", platform::OpenMode::kRead) != 0) {
    return std::nullopt;
  }
  std::optional<uint8_t> level;
  ValidationLevelRec record;
  // A read that fails (the end of the file, a partial record) ends the search.
  for (uint64_t n = 0; n < kMaxValidationRecords && file.Read(n, &record) == 0; ++n) {
    if (record.Get(ValidationLevelRec::Key) == ValidationLevelRec::kNewUserKey) {
      level = record.Get(ValidationLevelRec::NewSecurityLevel);
      break;
    }
  }
  file.Close();
  return level;
}

std::optional<uint8_t> NewUserLevelOfConfigTable(const Record& config, size_t table_offset) {
  const ByteField level = ValidationTable::NewSecurityLevel(table_offset, 0);
  // The bound is checked before the read: at table offset 7033 the byte is 7033 + 26 = 7059, so
  // the record needs at least 7060 bytes.
  if (level.offset >= config.size()) return std::nullopt;
  return config.Get(level);
}

}  // namespace ks
