/*
 * Turns the text of a drop file into a DoorSys record. ReadDoorSys loads the bytes into memory and
 * hands them to ParseDoorSys, which splits them into lines once and then picks fields by line
 * number. Parsing has no failure result: an absent or malformed line becomes an empty string, 0 or
 * false, so the errors reported are those of opening, sizing or reading the file.
 */
#include "door/terminal/door_sys.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/platform/file.h"

namespace ks {

namespace {

// A final line end adds no empty line after it, and one CR before the LF is dropped: "a\r\nb\r\n"
// gives "a" and "b".
std::vector<std::string> SplitLines(std::string_view contents) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    std::string line(contents.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The decimal number of a line with its blanks removed; 0 when it is not
// one, and clamped so that no value overflows.
int64_t LineNumber(const std::string& line) {
  std::string digits;
  for (char c : line)
    if (c != ' ') digits += c;
  if (digits.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (digits[0] == '-' || digits[0] == '+') {
    negative = digits[0] == '-';
    i = 1;
  }
  if (i == digits.size()) return 0;
  int64_t value = 0;
  for (; i < digits.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return 0;
    if (value < 100000000000LL) value = value * 10 + (digits[i] - '0');
  }
  return negative ? -value : value;
}

int32_t Clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

DoorSys ParseDoorSys(std::string_view contents) {
  std::vector<std::string> lines = SplitLines(contents);
  auto line = [&](size_t n) -> const std::string& {
    static const std::string kEmpty;
    // n must be at least 1, since 0 would pass this test. The static empty string keeps the
    // returned reference valid after the lambda ends.
    return n <= lines.size() ? lines[n - 1] : kEmpty;
  };
  DoorSys result;
  const std::string& port = line(1);
  if (port.size() >= 4 && std::isdigit(static_cast<unsigned char>(port[3])))
    result.com_port = port[3] - '0';
  result.line_rate = std::max(Clamp32(LineNumber(line(2))), 0);
  result.line_speed = result.com_port == 0 ? 0 : result.line_rate;
  int64_t node = LineNumber(line(4));
  // The range is checked before narrowing: 999 becomes 0 instead of wrapping to 231.
  result.node_number = static_cast<uint8_t>(node >= 0 && node <= 255 ? node : 0);
  result.caller_name = line(10);
  result.seconds_left = Clamp32(LineNumber(line(18)));
  std::string graphics = line(20);
  result.ansi = graphics.size() == 2 &&
                std::toupper(static_cast<unsigned char>(graphics[0])) == 'G' &&
                std::toupper(static_cast<unsigned char>(graphics[1])) == 'R';
  return result;
}

// `*door_sys` is assigned only after a successful read, so on failure the caller's record keeps
// its old values.
DoorSysRead ReadDoorSys(const platform::DriveMap& drives, std::string_view directory,
                        DoorSys* door_sys) {
  using Outcome = DoorSysRead::Outcome;
  platform::File file;
  std::string name = std::string(directory) + "DOOR.SYS";
  if (int error = file.Open(drives, name, platform::OpenMode::kRead))
    return {Outcome::kNotOpened, error};
  uint64_t size = 0;
  if (int error = file.Size(&size)) return {Outcome::kReadFailed, error};
  // DOOR.SYS is a few hundred bytes; anything past 64 KiB is not one.
  if (size > 65536) size = 65536;
  std::string contents(size, '\0');
  size_t got = 0;
  if (int error = file.ReadAt(0, contents.data(), contents.size(), &got))
    return {Outcome::kReadFailed, error};
  // A read may deliver fewer bytes than asked for; without this cut the zero bytes left in the
  // buffer would be parsed as text.
  contents.resize(got);
  *door_sys = ParseDoorSys(contents);
  return {};
}

}  // namespace ks
