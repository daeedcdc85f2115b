/*
 * Fixed releases check the parsing and the padding of the minor number; the running machine's own
 * name is checked only for its shape, since its version can't be known here.
 */
#include "common/platform/system_info.h"

#include <gtest/gtest.h>

namespace ks::platform {
namespace {

TEST(OperatingSystemText, MajorAndTwoDigitMinor) {
  struct Case {
    const char* system;
    const char* release;
    const char* text;
  };
  // Padding adds a zero to a one-digit minor and never cuts: "6.100.2" keeps all of "100".
  for (const Case& c :
       {Case{"Linux", "6.1.0-18-amd64", "Linux v6.01"}, Case{"Linux", "5.15.0", "Linux v5.15"},
        Case{"Linux", "4.19", "Linux v4.19"}, Case{"FreeBSD", "14.0-RELEASE", "FreeBSD v14.00"},
        Case{"Linux", "6.100.2", "Linux v6.100"}, Case{"Linux", "7", "Linux v7.00"},
        Case{"Linux", "", "Linux v0.00"}}) {
    EXPECT_EQ(OperatingSystemText(c.system, c.release), c.text) << c.release;
  }
}

TEST(OperatingSystemName, NamesThisSystemInTheSameForm) {
  std::string name = OperatingSystemName();
  size_t v = name.find(" v");
  ASSERT_NE(v, std::string::npos) << name;
  EXPECT_GT(v, 0u);
  EXPECT_NE(name.find('.', v), std::string::npos) << name;
}

}  // namespace
}  // namespace ks::platform
