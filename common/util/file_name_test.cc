/*
 * Checks the path-splitting helpers, the wildcard match and the file search. The first three tests
 * work on strings alone, two of them from tables of cases. The last one builds a real directory
 * tree and maps it as drive C, so that DOS names have to reach native files through the DriveMap.
 */
#include "common/util/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

TEST(FileNameTest, Backslashes) {
  EXPECT_EQ(AddBackslash("C:\\WORK"), "C:\\WORK\\");
  EXPECT_EQ(AddBackslash("C:\\WORK\\"), "C:\\WORK\\");
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("TEMP"), "TEMP\\");
  // A native directory gets the native separator: it is used as written.
  EXPECT_EQ(AddBackslash("/srv/ks"), "/srv/ks/");
  EXPECT_EQ(AddBackslash("/srv/ks/"), "/srv/ks/");
  EXPECT_EQ(StripBackslash("C:\\WORK\\"), "C:\\WORK");
  EXPECT_EQ(StripBackslash("C:\\WORK\\\\"), "C:\\WORK\\");
  EXPECT_EQ(StripBackslash("C:\\WORK"), "C:\\WORK");
  EXPECT_EQ(StripBackslash("/srv/ks/"), "/srv/ks");
  EXPECT_EQ(StripBackslash(""), "");
}

TEST(FileNameTest, NamePieces) {
  struct Case {
    const char* name;
    const char* dir;
    const char* name_ext;
  };
  // The colon alone is a separator too, so "C:MAIL.QWK" splits after "C:", and a path ending in a
  // separator has an empty name.
  const Case cases[] = {
      {"C:\\KS\\TEMP\\MAIL.QWK", "C:\\KS\\TEMP\\", "MAIL.QWK"},
      {"C:MAIL.QWK", "C:", "MAIL.QWK"},
      {"MAIL.QWK", "", "MAIL.QWK"},
      {"C:\\KS\\", "C:\\KS\\", ""},
      {"/srv/ks/temp/MAIL.QWK", "/srv/ks/temp/", "MAIL.QWK"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Names the failing row, since all rows share the same expectations.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirOf(c.name), c.dir);
    EXPECT_EQ(NameExtOf(c.name), c.name_ext);
    // Joining the parts must give the input back, so the split neither loses nor doubles a
    // separator.
    EXPECT_EQ(DirOf(c.name) + NameExtOf(c.name), c.name);
  }
  EXPECT_EQ(BaseName("MAIL.QWK"), "MAIL");
  // The cut is at the first dot; one at the last would give "ARC.TAR".
  EXPECT_EQ(BaseName("ARC.TAR.GZ"), "ARC");
  EXPECT_EQ(BaseName("README"), "README");
  EXPECT_EQ(BaseName(".PROFILE"), "0");
  // An empty name has no dot, so it comes back whole and not as "0".
  EXPECT_EQ(BaseName(""), "");
}

TEST(FileNameTest, WildMatchDosStyle) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Many rows are near pairs that differ in one part, which ties a failure to one rule. "*.*"
  // accepts "README" because the missing extension is an empty part, and "*" takes an empty rest.
  const Case cases[] = {
      {"*.ZIP", "FILE.ZIP", true},
      {"FILE?.ZIP", "FILE1.ZIP", true},
      {"FILEXYZ.ZIP", "FILE.ZIP", false},
      {"F*", "FOO.TXT", false},  // TXT left over against an empty extension
      {"F*", "FOO", true},
      {"*.*", "README", true},
      {"*.*", "FILE.ZIP", true},
      {"FILE.ZIP", "FILE.ZIP", true},
      {"FILE.ZIP", "file.zip", false},   // exact: callers upper-case both
      {"FILE?.ZIP", "FILE.ZIP", false},  // "?" needs a character
      {"FILE.ZI?", "FILE.ZIP", true},
      {"FILE.ZI?", "FILE.ZI", false},
      {"FI*", "FI.ZIP", false},
      {"FI*.*", "FI.ZIP", true},      // "*" matches an empty rest
      {"A*B.TXT", "AXYZ.TXT", true},  // after "*" the rest of the part is not looked at
      {"FILE", "FILE1", false},       // name left over
      {"FILE1", "FILE", false},       // pattern left over
      {"*", "", true},
      {"", "", true},
      {"?", "", false},
      {"*.ZIP", ".ZIP", true},  // empty name base against "*"
      {"A.B", "A.B.C", false},  // extension "B.C" after the first "."
      {"A.B*", "A.B.C", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(FileNameTest, FileExistsFindsOrdinaryFilesOnly) {
  namespace fs = std::filesystem;
  fixture::TempDir dir;
  // The names are joined without a separator, so path() has to end in one.
  fs::create_directory(dir.path() + "FILES");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before any
  // search.
  std::ofstream(dir.path() + "FILES/MAIL.QWK") << "x";
  std::ofstream(dir.path() + "FILES/.HIDDEN") << "x";
  // The only name ending in .ZIP is a directory, so the "*.ZIP" search below can succeed only by
  // wrongly counting it.
  fs::create_directory(dir.path() + "FILES/SUBDIR.ZIP");
  std::ofstream(dir.path() + "FILES/LOCKED.TXT") << "x";
  // Done after the file is written, because it takes the write permission away.
  fs::permissions(dir.path() + "FILES/LOCKED.TXT", fs::perms::owner_read);

  platform::DriveMap drives = platform::DriveMap::Parse("C=" + dir.path());
  EXPECT_TRUE(FileExists(drives, "C:\\FILES\\MAIL.QWK"));
  // The name on disk is in upper case, so the lookup has to ignore case even where the file system
  // does not.
  EXPECT_TRUE(FileExists(drives, "C:\\files\\mail.qwk"));
  EXPECT_TRUE(FileExists(drives, "C:\\FILES\\*.QWK"));
  EXPECT_TRUE(FileExists(drives, "C:\\FILES\\MAIL.Q?K"));
  EXPECT_TRUE(FileExists(drives, "C:\\FILES\\LOCKED.TXT"));  // read-only counts
  EXPECT_TRUE(FileExists(drives, dir.path() + "FILES/MAIL.QWK"));
  EXPECT_FALSE(FileExists(drives, "C:\\FILES\\NONE.QWK"));
  EXPECT_FALSE(FileExists(drives, "C:\\FILES\\*.ZIP"));  // a directory is not a file
  EXPECT_FALSE(FileExists(drives, "C:\\FILES\\SUBDIR.ZIP"));
  EXPECT_FALSE(FileExists(drives, "C:\\FILES\\.HIDDEN"));
  EXPECT_FALSE(FileExists(drives, "C:\\FILES"));
  // A missing directory gives false, not an exception.
  EXPECT_FALSE(FileExists(drives, "C:\\NODIR\\*.*"));
  EXPECT_FALSE(FileExists(drives, "D:\\FILES\\MAIL.QWK"));  // no such drive
}

}  // namespace
}  // namespace ks
