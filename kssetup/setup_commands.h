// `kssetup show`, `set` and `apply`: SETUP.KS read and written through the
// door's setup record, as the text of setup_text.h.
//
// Each returns the exit code: 0 done, 1 refused (the file unchanged), 2 the
// file could not be read or written. What went wrong goes to `err`, naming
// the field and its limit.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/dos_path.h"

namespace ks {

int ShowCommand(const platform::DriveMap& drives, std::string_view setup_file, std::ostream& out,
                std::ostream& err);

// `assignments` are "Name=value" arguments.
int SetCommand(const platform::DriveMap& drives, std::string_view setup_file,
               const std::vector<std::string>& assignments, std::ostream& err);

// `text` is the text of `show`, whole or in part.
int ApplyCommand(const platform::DriveMap& drives, std::string_view setup_file,
                 std::string_view text, std::ostream& err);

}  // namespace ks
