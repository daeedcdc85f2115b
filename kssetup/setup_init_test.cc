/*
 * Runs InitSetup against a temporary directory holding made-up display files, then reads the
 * results back from disk. The tests cover a first run, a second run with and without force, and a
 * directory whose paths outgrow the record. The fixture prepares options that succeed as they are,
 * and a test changes only the option it is about.
 */
#include "kssetup/setup_init.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/doorfiles/setup_file.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "kssetup/display_files.h"
#include "kssetup/setup_text.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// Members are initialized in the order they are declared, and shipped_ and door_ are built from
// dir_.path(), so dir_ must stay ahead of them.
class SetupInit : public ::testing::Test {
 protected:
  // Only EXPECT macros work here: the ASSERT ones return from the function, which a constructor
  // does not allow. Each shipped file contains its own name, so a copy that lands under the wrong
  // name is noticed.
  SetupInit() {
    platform::MakeDirectory(drives_, shipped_);
    for (const std::string& name : DisplayFileNames())
      EXPECT_EQ(platform::WriteWholeFile(drives_, shipped_ + name, "shipped " + name), 0);
    // Given without the final separator, as is the BBS directory, so that InitSetup has to supply
    // it; door_ is the finished form the tests compare with.
    options_.dir = dir_.path() + "ks";
    options_.bbs = "/srv/bbs";
    options_.display_dir = shipped_;
  }
  std::string Contents(const std::string& name) const {
    std::string contents;
    platform::ReadWholeFile(drives_, name, &contents);
    return contents;
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  std::string shipped_ = dir_.path() + "shipped/";
  std::string door_ = dir_.path() + "ks/";
  InitOptions options_;
};

// Loads the saved file instead of looking at DefaultSetup's result, so the check takes in the
// whole path from assignment text to bytes on disk.
TEST_F(SetupInit, WritesTheDefaultsTheDirectoriesAndTheDisplayFiles) {
  std::ostringstream out;
  ASSERT_EQ(InitSetup(drives_, options_, out), 0) << out.str();
  SetupRec setup;
  ASSERT_EQ(LoadSetup(drives_, door_ + "SETUP.KS", &setup), 0);
  EXPECT_EQ(setup.Get(SetupRec::RenegadePath), "/srv/bbs/");
  EXPECT_EQ(setup.Get(SetupRec::DoorPath), door_);
  EXPECT_EQ(setup.Get(SetupRec::MenuPath), door_ + "menus/");
  for (auto acs :
       {SetupRec::ReadAnyPrivateAcs, SetupRec::EmailAnyNameAcs, SetupRec::NetmailAnyNameAcs})
    EXPECT_EQ(setup.Get(acs), "s255");
  for (int k = 0; k < 7; ++k) EXPECT_EQ(setup.Get(SetupRec::LogCategory(k)), 1);
  EXPECT_EQ(setup.Get(SetupRec::ExtDescLines), 9);
  EXPECT_EQ(setup.Get(SetupRec::MaxDupes), 1000);
  EXPECT_EQ(setup.Archiver(1).Get(ArchiverRec::PackCommand), "zip -j -q %F %I");
  EXPECT_EQ(setup.Archiver(1).Get(ArchiverRec::UnpackCommand), "unzip -j -o -qq %F");
  EXPECT_EQ(setup.Archiver(2).Get(ArchiverRec::PackCommand), "zip -1 -j -q %F %I");
  EXPECT_EQ(setup.Archiver(2).Get(ArchiverRec::UnpackCommand), "unzip -j -o -qq %F");
  EXPECT_EQ(setup.Archiver(2).Get(ArchiverRec::Key), 'F');
  EXPECT_EQ(setup.Protocol(1).Get(ProtocolRec::SendCommand), "sz %D");
  EXPECT_EQ(setup.Protocol(2).Get(ProtocolRec::Key), 'Y');
  EXPECT_EQ(setup.Protocol(3).Get(ProtocolRec::ReceiveCommand), "rx %D");
  for (const char* sub : {"temp/", "menus/", "local/", "scan/"})
    EXPECT_TRUE(platform::DirectoryExists(drives_, door_ + sub)) << sub;
  for (const std::string& name : DisplayFileNames())
    EXPECT_EQ(Contents(door_ + "menus/" + name), "shipped " + name);
}

TEST_F(SetupInit, KeepsAnExistingSetupAndMenusUnlessForced) {
  std::ostringstream out;
  ASSERT_EQ(InitSetup(drives_, options_, out), 0);
  const std::string first = Contents(door_ + "SETUP.KS");
  ASSERT_EQ(platform::WriteWholeFile(drives_, door_ + "SETUP.KS", "mine"), 0);
  ASSERT_EQ(platform::WriteWholeFile(drives_, door_ + "menus/KS_MAIN.ANS", "my menu"), 0);
  // A stream of its own, so the message found below can only come from the refused run.
  std::ostringstream refused;
  EXPECT_EQ(InitSetup(drives_, options_, refused), 1);
  EXPECT_NE(refused.str().find("exists; kssetup init replaces it only with --force"),
            std::string::npos);
  EXPECT_EQ(Contents(door_ + "SETUP.KS"), "mine");
  options_.force = true;
  EXPECT_EQ(InitSetup(drives_, options_, out), 0);
  // Forcing rebuilds the record from the same options, so the bytes must equal those of the first
  // run, with nothing of "mine" carried over.
  EXPECT_EQ(Contents(door_ + "SETUP.KS"), first);  // init is stable
  EXPECT_EQ(Contents(door_ + "menus/KS_MAIN.ANS"), "shipped KS_MAIN.ANS");
  // The temporary name must be gone once the rename has taken place.
  EXPECT_FALSE(platform::RegularFileExists(drives_, door_ + "SETUP.KS.NEW"));
}

TEST_F(SetupInit, RefusesADirectoryTooLongForTheRecord) {
  // With the added "/" and "temp/" the name alone comes to 60 + 1 + 5 = 66 characters, over the
  // limit of 64 however short the temporary directory's path is.
  options_.dir = dir_.path() + std::string(60, 'd');
  std::ostringstream out;
  EXPECT_EQ(InitSetup(drives_, options_, out), 1);
  EXPECT_NE(out.str().find("TempPath: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("at most 64"), std::string::npos) << out.str();
  // The refusal has to come before the door's directory is made.
  EXPECT_FALSE(platform::DirectoryExists(drives_, options_.dir));
}

}  // namespace
}  // namespace ks
