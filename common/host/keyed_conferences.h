// The conferences of later host releases: DataPath + "CONFRENC.DAT" as
// 53-byte records, one per defined conference, found by key.
//
// The file comes from outside: it is read record by record, at most
// kMaxKeyedConferences records (the host defines one per key character, 27
// at most), and a partial record at its end is not read. A missing file or a
// read failure is a file without conferences. When several records have the
// same key, the first one counts. Keys are compared exactly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

inline constexpr size_t kMaxKeyedConferences = 256;

struct KeyedConference {
  char key = 0;
  std::string name;
  std::string condition;  // the access condition; empty: everyone
  bool operator==(const KeyedConference&) const = default;
};

// The conferences of the file, in file order.
std::vector<KeyedConference> ReadKeyedConferences(const platform::DriveMap& drives,
                                                  std::string_view data_path);

// The first conference whose key is `key`; none when there is no such
// conference.
std::optional<KeyedConference> FindKeyedConference(const platform::DriveMap& drives,
                                                   std::string_view data_path, char key);

}  // namespace ks
