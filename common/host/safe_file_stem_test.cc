/*
 * Runs a table of stems through IsSafeFileStem and compares the verdicts. The accepted rows cover
 * the allowed bytes and names that merely resemble devices; the refused rows cover length,
 * separators, control bytes and the devices themselves.
 */
#include "common/host/safe_file_stem.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(SafeFileStem, DosNamesOnly) {
  struct Case {
    // A std::string, not a C string, so that the row with a NUL in the middle keeps its five
    // bytes.
    std::string stem;
    bool safe;
  };
  const Case cases[] = {
      {"EMAIL", true},
      {"email", true},
      {"GENERAL1", true},
      {"A", true},
      {"!#$%&'()", true},
      {"-@^_`{}~", true},
      {"\x8E"
       "MAIL",
       true},  // code page 437 letters
      {"", false},
      {"NINECHARS", false},
      {"..", false},
      {".", false},
      {"E.MAIL", false},
      {"..\\X", false},
      {"\\EMAIL", false},
      {"/EMAIL", false},
      {"A/B", false},
      {"C:EMAIL", false},
      {"E MAIL", false},
      {"EMAIL ", false},
      {"EMA*", false},
      {"EMA?", false},
      {"A\"B", false},
      {"A<B", false},
      {"A>B", false},
      {"A|B", false},
      {"A+B", false},
      {"A,B", false},
      {"A;B", false},
      {"A=B", false},
      {"A[B]", false},
      {std::string("EM\0IL", 5), false},
      {"EM\tIL", false},
      {"EM\x1BIL", false},
      {"EM\x7FIL", false},
      {"CON", false},
      {"con", false},
      {"NUL", false},
      {"PRN", false},
      {"AUX", false},
      {"COM1", false},
      {"LPT9", false},
      {"CLOCK$", false},
      {"COM0", true},
      {"COM10", true},
      {"CONS", true},
  };
  // EXPECT rather than ASSERT, so one wrong verdict does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(IsSafeFileStem(c.stem), c.safe) << c.stem;
}

}  // namespace
}  // namespace ks
