#include "common/platform/directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

namespace fs = std::filesystem;

TEST(DosWildcardMatchTest, NameAndExtensionSeparatelyIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "KS_MAIN.ANS", true},
      {"*.*", "README", true},
      {"KS_MAIN.*", "KS_MAIN.ANS", true},
      {"KS_MAIN.*", "ks_main.hlp", true},
      {"KS_MAIN.*", "KS_MAIN", true},
      {"KS_MAIN.*", "KS_CFG.ANS", false},
      {"KS_MA?N.ANS", "KS_MAIN.ANS", true},
      {"KS_MA?N.ANS", "KS_MAN.ANS", false},
      {"*.ANS", "ks_cfg.ans", true},
      {"*.ANS", "KS_CFG.ASC", false},
      {"*.ANS", "ANS", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"FILE?.ZIP", "FILE.ZIP", true},  // DOS: a trailing "?" may match nothing
      {"KS*.ANS", "KS_MAIN.ANS", true},
      {"KS*", "KS_MAIN.ANS", false},  // no extension in the pattern
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

class FindFilesTest : public ::testing::Test {
 protected:
  FindFilesTest() {
    fs::create_directories(root_ + "MENUS/SUB.DIR");
    for (const char* name : {"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP", "ks_cfg.ans", "README",
                             ".HIDDEN", ".KS_MAIN.ANS", "SUB.DIR/INNER.ANS"})
      std::ofstream(root_ + "MENUS/" + name) << name;
    fs::create_directory(root_ + "MENUS/.DOTDIR");
    fs::create_directory(root_ + "MENUS/KS_MAIN.DIR");
    drives_ = DriveMap::Parse("C=" + root_);
  }

  std::vector<std::string> Find(std::string_view pattern, int expected_error = 0) {
    int error = -1;
    std::vector<FoundFile> found = FindFiles(drives_, pattern, &error);
    EXPECT_EQ(error, expected_error) << pattern;
    std::vector<std::string> names;
    for (const FoundFile& f : found) names.push_back(f.name);
    return names;
  }

  fixture::TempDir dir_;
  std::string root_ = dir_.path();
  DriveMap drives_;
};

using Names = std::vector<std::string>;

TEST_F(FindFilesTest, PatternsFindRegularFilesSorted) {
  EXPECT_EQ(Find("C:\\MENUS\\*.*"),
            (Names{"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP", "README", "ks_cfg.ans"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_MAIN.*"), (Names{"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_MAIN.A?C"), (Names{"KS_MAIN.ASC"}));
  EXPECT_EQ(Find("C:\\MENUS\\*.ANS"), (Names{"KS_MAIN.ANS", "ks_cfg.ans"}));
  // Case does not matter, in the pattern nor in the directory.
  EXPECT_EQ(Find("c:\\menus\\ks_main.ans"), (Names{"KS_MAIN.ANS"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_CFG.ANS"), (Names{"ks_cfg.ans"}));
  EXPECT_EQ(Find(root_ + "MENUS/readme"), (Names{"README"}));
}

TEST_F(FindFilesTest, DotFilesAndDirectoriesAreNotFound) {
  EXPECT_EQ(Find("C:\\MENUS\\.HIDDEN", 2), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\*.DIR", 2), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\SUB.DIR", 2), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\SUB.DIR\\*.*"), (Names{"INNER.ANS"}));
}

TEST_F(FindFilesTest, ErrorsTellANameFromAPath) {
  EXPECT_EQ(Find("C:\\MENUS\\NOTHERE.*", 2), Names{});
  EXPECT_EQ(Find("C:\\NODIR\\*.*", 3), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\README\\*.*", 3), Names{});
  EXPECT_EQ(Find("Q:\\MENUS\\*.*", 3), Names{});
}

TEST_F(FindFilesTest, FoundFilesCarryTheirNativePathAndSize) {
  std::vector<FoundFile> found = FindFiles(drives_, "c:\\menus\\readme");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].native_path, root_ + "MENUS/README");
  EXPECT_EQ(found[0].size, 6u);
}

TEST_F(FindFilesTest, RelativePatternsSearchTheCurrentDirectory) {
  fs::path before = fs::current_path();
  fs::current_path(root_ + "MENUS");
  std::vector<FoundFile> here = FindFiles(drives_, "KS_MAIN.H*");
  std::vector<FoundFile> below = FindFiles(drives_, "sub.dir\\*.ANS");
  fs::current_path(before);
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(here[0].name, "KS_MAIN.HLP");
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].name, "INNER.ANS");
}

TEST_F(FindFilesTest, OperationsOnNames) {
  EXPECT_TRUE(DirectoryExists(drives_, "C:\\menus\\sub.dir"));
  EXPECT_FALSE(DirectoryExists(drives_, "C:\\menus\\readme"));
  EXPECT_TRUE(RegularFileExists(drives_, "C:\\menus\\readme"));
  EXPECT_FALSE(RegularFileExists(drives_, "C:\\menus"));

  EXPECT_EQ(RenameFile(drives_, "C:\\menus\\readme", "C:\\menus\\ReadMe.Txt"), 0);
  EXPECT_TRUE(fs::is_regular_file(root_ + "MENUS/ReadMe.Txt"));
  EXPECT_EQ(RenameFile(drives_, "C:\\menus\\readme", "C:\\menus\\X"), 2);
  EXPECT_EQ(RenameFile(drives_, "C:\\nodir\\readme", "C:\\menus\\X"), 3);
  EXPECT_EQ(RenameFile(drives_, "C:\\menus\\readme.txt", "C:\\nodir\\X"), 3);

  EXPECT_EQ(DeleteFile(drives_, "C:\\MENUS\\README.TXT"), 0);
  EXPECT_FALSE(fs::exists(root_ + "MENUS/ReadMe.Txt"));
  EXPECT_EQ(DeleteFile(drives_, "C:\\MENUS\\README.TXT"), 2);
  EXPECT_EQ(DeleteFile(drives_, "C:\\NODIR\\README.TXT"), 3);
  EXPECT_EQ(DeleteFile(drives_, "C:\\MENUS\\SUB.DIR"), 5);
  EXPECT_EQ(DeleteFile(drives_, "Q:\\README.TXT"), 3);

  EXPECT_EQ(MakeDirectory(drives_, "C:\\menus\\New\\"), 0);
  EXPECT_TRUE(fs::is_directory(root_ + "MENUS/New"));
  EXPECT_EQ(MakeDirectory(drives_, "C:\\menus\\new"), 5);  // already there
  EXPECT_EQ(MakeDirectory(drives_, "C:\\nodir\\new"), 3);
}

}  // namespace
}  // namespace ks::platform
