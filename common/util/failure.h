// The one exception of the system: an unrecoverable failure.
//
// A failed read or write of an essential file (and an internal failure) ends
// the program through the shut-down handler, which shows the DOS error number
// with the place it arose and exits with the number. Everything else that can
// go wrong is an ordinary result handled where it happens.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

namespace ks {

// Where a failure arose, shown as two 4-digit hexadecimal numbers
// "XXXX:XXXX": the first names the source file (a CRC-16 of its base name),
// the second is the line.
struct FailureLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;

  static FailureLocation Of(const std::source_location& where);
  std::string Text() const;
};

class DosFailure : public std::exception {
 public:
  DosFailure(int number, FailureLocation where);
  int number() const { return number_; }
  FailureLocation where() const { return where_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int number_;
  FailureLocation where_;
  std::string message_;
};

// Raises an unrecoverable failure with a DOS error number.
[[noreturn]] void RaiseFailure(int number,
                               std::source_location where = std::source_location::current());

// Raises when `dos_error` is not 0.
inline void CheckDos(int dos_error, std::source_location where = std::source_location::current()) {
  if (dos_error != 0) RaiseFailure(dos_error, where);
}

}  // namespace ks
