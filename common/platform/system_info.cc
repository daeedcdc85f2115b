#include "common/platform/system_info.h"

#include <sys/utsname.h>

namespace ks::platform {
namespace {

// The decimal number at the front of `text` (0 when there is none); `text`
// is left after it and one following ".".
unsigned TakeNumber(std::string_view* text) {
  unsigned value = 0;
  size_t i = 0;
  for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
    if (value < 100000) value = value * 10 + static_cast<unsigned>((*text)[i] - '0');
  }
  if (i < text->size() && (*text)[i] == '.') ++i;
  text->remove_prefix(i);
  return value;
}

}  // namespace

std::string OperatingSystemText(std::string_view system, std::string_view release) {
  unsigned major = TakeNumber(&release);
  unsigned minor = TakeNumber(&release);
  std::string minor_text = std::to_string(minor);
  if (minor_text.size() < 2) minor_text.insert(0, 1, '0');
  return std::string(system) + " v" + std::to_string(major) + "." + minor_text;
}

std::string OperatingSystemName() {
  struct utsname names;
  if (uname(&names) != 0) return OperatingSystemText("Unknown", "");
  return OperatingSystemText(names.sysname, names.release);
}

}  // namespace ks::platform
