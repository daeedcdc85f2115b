/*
 * Checks how the door reads its option arguments and builds the SETUP.KS directory from a given
 * setting, without running the rest of start-up.
 */
#include "door/session/startup.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(StartupOptionsTest, TwoCharacterOptionsOnlyAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool download, upload;
  } cases[] = {
      {{"2", "x\\", "/d", "-U"}, true, true},
      {{"2", "x\\", "/DU"}, false, false},
      {{"2", "x\\", "-D", "junk", "/x"}, true, false},
      // The first two arguments are never options.
      {{"/D", "/U"}, false, false},
  };
  // A fresh Session for each case keeps a flag set by one argument list out of the next.
  for (const Case& c : cases) {
    Session session(platform::SystemClockInstance());
    session.args = c.args;
    TakeOptions(session);
    EXPECT_EQ(session.state.AutoDownload, c.download);
    EXPECT_EQ(session.state.AutoUpload, c.upload);
  }
}

TEST(StartupSetupDirectoryTest, SettingGetsABackslash) {
  platform::DriveMap drives;
  // The setting wins over the program directory, and a backslash already there is not doubled.
  EXPECT_EQ(SetupDirectory(drives, "C:\\KS", "/prog/"), "C:\\KS\\");
  EXPECT_EQ(SetupDirectory(drives, "C:\\KS\\", "/prog/"), "C:\\KS\\");
}

}  // namespace
}  // namespace ks
