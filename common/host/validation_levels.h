// The security level that the host's V access condition compares with: the
// new security level of the host's first validation level.
//
// Later releases: the record of VALIDATE.DAT whose key is "!". The file comes
// from outside and is read record by record, at most
// kMaxValidationRecords of them (the host has one per key character); a
// missing file, a read failure or no such record among them is none. Earlier
// releases: entry "A" of the table inside RENEGADE.DAT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/host/validation_level_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record.h"

namespace ks {

inline constexpr size_t kMaxValidationRecords = 256;

// NewSecurityLevel of the first record with key "!" of `data_path` +
// "VALIDATE.DAT", or none.
std::optional<uint8_t> NewUserLevelOfValidateFile(const platform::DriveMap& drives,
                                                  std::string_view data_path);

// The new security level of entry "A" of the validation table at
// `table_offset` (ValidationTable::kOffsetA or kOffsetB) of `config`, the
// RENEGADE.DAT record; none when the record does not hold it.
std::optional<uint8_t> NewUserLevelOfConfigTable(const Record& config, size_t table_offset);

}  // namespace ks
