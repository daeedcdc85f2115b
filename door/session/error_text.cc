/*
 * Translates an error number into a sentence for display by looking it up in a fixed table, and
 * returns an empty string for a number without an entry.
 */
#include "door/session/error_text.h"

#include <map>

namespace ks {

std::string ErrorText(int number) {
  // Built on the first call and kept for later ones. The numbers have gaps, and a new entry needs
  // a number not yet used, since a map keeps only one text for each key.
  static const std::map<int, const char*> kTexts = {
      {2, "File not found, verify all data files exist."},
      {3, "Path not found, verify all paths defined exist."},
      {4, "Too many open files, try raising FILES=XX entry."},
      {5, "File access denied."},
      {6, "Invalid file handle."},
      {12, "Invalid file access code."},
      {15, "Invalid drive number."},
      {16, "Cannot remove current directory."},
      {17, "Cannot rename across drives."},
      {33, "Lock violation, a file is locked by another node."},
      {100, "Disk read error."},
      {101, "Disk write error.  (Out of disk space?)."},
      {102, "File not assigned."},
      {103, "File not open."},
      {104, "File not open for input."},
      {105, "File not open for output."},
      {106, "Invalid numeric format."},
      {150, "Disk is write-protected."},
      {151, "Unknown unit."},
      {152, "Drive not ready."},
      {153, "Unknown command."},
      {154, "CRC error in data."},
      {155, "Bad drive request structure length."},
      {156, "Disk seek error."},
      {157, "Unknown media type."},
      {158, "Sector not found."},
      {159, "Printer out of paper."},
      {160, "Device write fault."},
      {161, "Device read fault."},
      {162, "Hardware failure."},
      {200, "Division by zero."},
      {201, "Range check error."},
      {202, "Stack overflow error."},
      {203, "Heap overflow error."},
      {204, "Invalid pointer operation."},
      {205, "Floating point overflow."},
      {206, "Floating point underflow."},
      {207, "Invalid floating point operation."},
      {208, "Overlay manager not installed."},
      {209, "Error reading overlay file."},
  };
  // The lookup leaves the table unchanged: 5 gives "File access denied.", while 7 falls into a gap
  // and gives the empty string. The result is a fresh string that the caller owns.
  auto it = kTexts.find(number);
  return it == kTexts.end() ? std::string() : std::string(it->second);
}

}  // namespace ks
