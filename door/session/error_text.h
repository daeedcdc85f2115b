// The texts of the error numbers that the shut-down handler shows.
#pragma once

#include <string>

namespace ks {

// The text of a DOS, input/output, device or internal error number; empty for
// a number outside the table.
std::string ErrorText(int number);

}  // namespace ks
