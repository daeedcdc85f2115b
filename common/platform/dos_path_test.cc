#include "common/platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

namespace fs = std::filesystem;

TEST(DriveMapTest, ParsesLettersAndTheDefaultDrive) {
  DriveMap map = DriveMap::Parse("C=/x,d=/y");
  EXPECT_EQ(map.Root('C'), "/x");
  EXPECT_EQ(map.Root('c'), "/x");
  EXPECT_EQ(map.Root('D'), "/y");
  EXPECT_EQ(map.Root('E'), std::nullopt);
  EXPECT_EQ(map.default_drive(), 'C');

  DriveMap other = DriveMap::Parse("*=d,D=/mnt/files");
  EXPECT_EQ(other.default_drive(), 'D');
  EXPECT_EQ(other.Root('D'), "/mnt/files");
  EXPECT_EQ(other.Root('C'), std::nullopt);
}

TEST(DriveMapTest, MalformedEntriesAreIgnored) {
  DriveMap map = DriveMap::Parse(",C,=/z,1=/z,E=,*=DD,*=1,F=/f,,");
  EXPECT_EQ(map.Root('C'), std::nullopt);
  EXPECT_EQ(map.Root('E'), std::nullopt);
  EXPECT_EQ(map.Root('1'), std::nullopt);
  EXPECT_EQ(map.Root('F'), "/f");
  EXPECT_EQ(map.default_drive(), 'C');
  EXPECT_EQ(DriveMap::Parse("").Root('C'), std::nullopt);
}

// A tree as copied from a DOS machine: upper-case names.
class ToNativeTest : public ::testing::Test {
 protected:
  ToNativeTest() {
    fs::create_directories(c_ + "RG/DATA");
    std::ofstream(c_ + "RG/DATA/USERS.DAT") << "u";
    fs::create_directories(d_ + "FILES");
    drives_ = DriveMap::Parse("C=" + c_ + ",D=" + d_.substr(0, d_.size() - 1));
  }

  fixture::TempDir dir_;
  std::string c_ = dir_.path() + "c/";
  std::string d_ = dir_.path() + "d/";
  DriveMap drives_;
};

TEST_F(ToNativeTest, DosNamesBecomeNativeNames) {
  struct Case {
    const char* dos;
    std::string native;
  };
  const Case cases[] = {
      {"C:\\RG\\DATA\\USERS.DAT", c_ + "RG/DATA/USERS.DAT"},
      // Components that differ in case are found as they are on disk.
      {"c:\\rg\\data\\users.dat", c_ + "RG/DATA/USERS.DAT"},
      {"C:\\Rg\\Data\\Users.Dat", c_ + "RG/DATA/USERS.DAT"},
      // A new file keeps the spelling written, in the directory found.
      {"C:\\rg\\data\\NewFile.Txt", c_ + "RG/DATA/NewFile.Txt"},
      // Past a missing component everything stays as written.
      {"C:\\rg\\NoDir\\data\\X.DAT", c_ + "RG/NoDir/data/X.DAT"},
      {"C:\\RG\\DATA\\", c_ + "RG/DATA/"},
      {"c:\\rg\\data\\", c_ + "RG/DATA/"},
      {"C:\\", c_},
      {"C:USERS.DAT", c_ + "USERS.DAT"},
      // A root given without its trailing slash joins the same way.
      {"D:\\files\\A.ZIP", d_ + "FILES/A.ZIP"},
      // No drive: the root of the default drive.
      {"\\RG\\DATA\\USERS.DAT", c_ + "RG/DATA/USERS.DAT"},
      // Forward slashes in a DOS name are separators too.
      {"C:/rg/data/users.dat", c_ + "RG/DATA/USERS.DAT"},
  };
  for (const Case& c : cases) {
    NativeName native = ToNative(drives_, c.dos);
    EXPECT_EQ(native.error, 0) << c.dos;
    EXPECT_EQ(native.path, c.native) << c.dos;
  }
}

TEST_F(ToNativeTest, NativeNamesKeepTheirSpellingWhereItExists) {
  std::string native = c_ + "RG/DATA/USERS.DAT";
  EXPECT_EQ(ToNative(drives_, native).path, native);
  EXPECT_EQ(ToNative(DriveMap(), native).error, 0);  // no drive map needed
  EXPECT_EQ(ToNative(drives_, "/no/such/Place").path, "/no/such/Place");
  // A native directory from a record joined to a name with a backslash.
  EXPECT_EQ(ToNative(drives_, c_ + "RG/DATA\\USERS.DAT").path, native);
  EXPECT_EQ(ToNative(drives_, "/no\\such\\Place").path, "/no/such/Place");
}

TEST_F(ToNativeTest, ADriveWithoutMappingIsPathNotFound) {
  for (const char* name : {"E:\\X.DAT", "e:X.DAT", "E:"}) {
    NativeName native = ToNative(drives_, name);
    EXPECT_EQ(native.error, 3) << name;
    EXPECT_EQ(native.path, "") << name;
  }
  // The default drive has no mapping either.
  EXPECT_EQ(ToNative(DriveMap::Parse("D=/d"), "\\RG\\X.DAT").error, 3);
}

TEST_F(ToNativeTest, RootOfAnotherDefaultDrive) {
  DriveMap drives = DriveMap::Parse("C=" + c_ + ",D=" + d_ + ",*=D");
  EXPECT_EQ(ToNative(drives, "\\files\\A.ZIP").path, d_ + "FILES/A.ZIP");
  EXPECT_EQ(ToNative(drives, "C:\\rg\\data\\users.dat").path, c_ + "RG/DATA/USERS.DAT");
}

TEST_F(ToNativeTest, RelativeNamesStartAtTheCurrentDirectory) {
  fs::path before = fs::current_path();
  fs::current_path(c_);
  NativeName nested = ToNative(drives_, "rg\\data\\users.dat");
  NativeName fresh = ToNative(drives_, "New.Txt");
  NativeName dotted = ToNative(drives_, ".\\RG\\data");
  NativeName empty = ToNative(drives_, "");
  fs::current_path(before);
  EXPECT_EQ(nested.path, "RG/DATA/USERS.DAT");
  EXPECT_EQ(fresh.path, "New.Txt");
  EXPECT_EQ(dotted.path, "./RG/DATA");
  EXPECT_EQ(empty.path, ".");
  EXPECT_EQ(nested.error + fresh.error + dotted.error + empty.error, 0);
}

// A directory found once is remembered for the rest of the process (one
// visit): another spelling created beside it later does not change the
// answer. One renamed or removed is looked up again at its next use.
TEST_F(ToNativeTest, DirectoriesFoundOnceAreRememberedUntilTheyGo) {
  const char* users = "C:\\rg\\data\\users.dat";
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/DATA/USERS.DAT");
  fs::create_directories(c_ + "rg/data");
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/DATA/USERS.DAT");
  EXPECT_EQ(ToNative(drives_, "C:\\rg\\data\\new.dat").path, c_ + "RG/DATA/new.dat");
  fs::remove_all(c_ + "rg");
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/DATA/USERS.DAT");
  // The directory renamed: found under its new spelling.
  fs::rename(c_ + "RG/DATA", c_ + "RG/Data");
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/Data/USERS.DAT");
  EXPECT_EQ(ToNative(drives_, c_ + "RG/Data/USERS.DAT").path, c_ + "RG/Data/USERS.DAT");
  // Renamed away: past the missing component everything is as written.
  fs::rename(c_ + "RG/Data", c_ + "RG/OLD");
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/data/users.dat");
  EXPECT_EQ(ToNative(drives_, c_ + "RG/DATA/USERS.DAT").path, c_ + "RG/DATA/USERS.DAT");
  // Back under a third spelling: found again, and the file in it too.
  fs::rename(c_ + "RG/OLD", c_ + "RG/dAtA");
  EXPECT_EQ(ToNative(drives_, users).path, c_ + "RG/dAtA/USERS.DAT");
  EXPECT_EQ(ToNativeAsWritten(drives_, users).path, c_ + "RG/dAtA/users.dat");
}

// Files the door creates in its own directory: the directory is found as
// ToNative finds it, the file's name is taken as written even where another
// spelling of it exists.
TEST_F(ToNativeTest, AsWrittenKeepsTheLastComponent) {
  struct Case {
    std::string name;
    std::string native;
  };
  const Case cases[] = {
      {"C:\\rg\\data\\users.dat", c_ + "RG/DATA/users.dat"},
      {"C:\\rg\\data\\001.NDX", c_ + "RG/DATA/001.NDX"},
      {c_ + "rg/data\\001.NDX", c_ + "RG/DATA/001.NDX"},
      {c_ + "RG/DATA/USERS.DAT", c_ + "RG/DATA/USERS.DAT"},
      {"C:\\rg\\NoDir\\X.DAT", c_ + "RG/NoDir/X.DAT"},
  };
  for (const Case& c : cases) {
    NativeName native = ToNativeAsWritten(drives_, c.name);
    EXPECT_EQ(native.error, 0) << c.name;
    EXPECT_EQ(native.path, c.native) << c.name;
  }
  EXPECT_EQ(ToNativeAsWritten(drives_, "E:\\X.DAT").error, 3);
}

}  // namespace
}  // namespace ks::platform
