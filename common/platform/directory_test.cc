/*
 * Runs the directory search, the operations on names and the two directory-emptying functions
 * against real files in a temporary directory. One fixture builds a small menu tree reached
 * through a mapped drive C; the other builds a work directory full of links, a fifo and deep or
 * locked subdirectories, beside an outside directory whose snapshot is compared after the removal.
 * Expected errors are DOS numbers: 2 for a missing name, 3 for a missing path or drive, 5 for an
 * entry of the wrong kind or one already there.
 */
#include "common/platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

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
  // A name without a dot has an empty extension, so "KS_MAIN.*" takes "KS_MAIN" while "*.ANS"
  // refuses "ANS", which is all name. In "KS_MA?N" against "KS_MAN" the "?" uses up the "N" and
  // the pattern's last letter finds nothing left.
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

// Holds a MENUS directory in which files, dot files and subdirectories sit side by side, so that a
// search has to choose by kind as well as by name.
class FindFilesTest : public ::testing::Test {
 protected:
  FindFilesTest() {
    fs::create_directories(root_ + "MENUS/SUB.DIR");
    // Each file contains its own name, which makes sizes predictable: README holds 6 bytes.
    for (const char* name : {"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP", "ks_cfg.ans", "README",
                             ".HIDDEN", ".KS_MAIN.ANS", "SUB.DIR/INNER.ANS"})
      std::ofstream(root_ + "MENUS/" + name) << name;
    fs::create_directory(root_ + "MENUS/.DOTDIR");
    // This directory matches "KS_MAIN.*" by name, so the searches with that pattern also prove
    // that directories are left out.
    fs::create_directory(root_ + "MENUS/KS_MAIN.DIR");
    drives_ = DriveMap::Parse("C=" + root_);
  }

  std::vector<std::string> Find(std::string_view pattern, int expected_error = 0) {
    // Starts at a value no search is expected to report, so a success that fails to write 0 shows
    // up as well.
    int error = -1;
    std::vector<FoundFile> found = FindFiles(drives_, pattern, &error);
    EXPECT_EQ(error, expected_error) << pattern;
    std::vector<std::string> names;
    for (const FoundFile& f : found) names.push_back(f.name);
    return names;
  }

  fixture::TempDir dir_;
  // Initialised from dir_, so it has to stay declared after it.
  std::string root_ = dir_.path();
  DriveMap drives_;
};

using Names = std::vector<std::string>;

TEST_F(FindFilesTest, PatternsFindRegularFilesSorted) {
  // The order is by byte value, not by letter: lower-case "ks_cfg.ans" comes after "README".
  EXPECT_EQ(Find("C:\\MENUS\\*.*"),
            (Names{"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP", "README", "ks_cfg.ans"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_MAIN.*"), (Names{"KS_MAIN.ANS", "KS_MAIN.ASC", "KS_MAIN.HLP"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_MAIN.A?C"), (Names{"KS_MAIN.ASC"}));
  EXPECT_EQ(Find("C:\\MENUS\\*.ANS"), (Names{"KS_MAIN.ANS", "ks_cfg.ans"}));
  // Case does not matter, in the pattern nor in the directory.
  EXPECT_EQ(Find("c:\\menus\\ks_main.ans"), (Names{"KS_MAIN.ANS"}));
  EXPECT_EQ(Find("C:\\MENUS\\KS_CFG.ANS"), (Names{"ks_cfg.ans"}));
  // A name that starts with "/" is native and bypasses the drive map, yet its last component is
  // still matched without regard to case.
  EXPECT_EQ(Find(root_ + "MENUS/readme"), (Names{"README"}));
}

TEST_F(FindFilesTest, DotFilesAndDirectoriesAreNotFound) {
  EXPECT_EQ(Find("C:\\MENUS\\.HIDDEN", 2), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\*.DIR", 2), Names{});
  EXPECT_EQ(Find("C:\\MENUS\\SUB.DIR", 2), Names{});
  // A directory that is never found itself can still be the path of a search.
  EXPECT_EQ(Find("C:\\MENUS\\SUB.DIR\\*.*"), (Names{"INNER.ANS"}));
}

TEST_F(FindFilesTest, ErrorsTellANameFromAPath) {
  EXPECT_EQ(Find("C:\\MENUS\\NOTHERE.*", 2), Names{});
  EXPECT_EQ(Find("C:\\NODIR\\*.*", 3), Names{});
  // README exists but is a file, so using it as a directory counts as a missing path, the same as
  // the unmapped drive Q below.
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
  // The current directory belongs to the whole process. It is put back before the first ASSERT,
  // which returns from the test on failure and would leave later tests running elsewhere.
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

  // The source is found without regard to case, while the new name lands on disk exactly as
  // written here. The next rename therefore finds no "readme" and gives 2.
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
  // "new" differs from the existing "New" only in case and still counts as the same name.
  EXPECT_EQ(MakeDirectory(drives_, "C:\\menus\\new"), 5);  // already there
  EXPECT_EQ(MakeDirectory(drives_, "C:\\nodir\\new"), 3);
}

TEST_F(FindFilesTest, RegularFilesAreFoundUnderTheirOwnSpelling) {
  struct Case {
    const char* name;
    int error;
    std::string native;
  };
  const Case cases[] = {
      {"C:\\MENUS\\README", 0, root_ + "MENUS/README"},
      {"C:\\menus\\ks_main.ans", 0, root_ + "MENUS/KS_MAIN.ANS"},
      {"C:\\menus\\KS_CFG.ANS", 0, root_ + "MENUS/ks_cfg.ans"},
      {"C:\\menus\\none.ans", 2, ""},
      {"C:\\nodir\\readme", 3, ""},
      {"C:\\menus\\sub.dir", 5, ""},
      {"Q:\\README", 3, ""},
  };
  for (const Case& c : cases) {
    // A marker that shows the output string is left alone on failure, not merely emptied.
    std::string native = "unchanged";
    EXPECT_EQ(FindRegularFile(drives_, c.name, &native), c.error) << c.name;
    EXPECT_EQ(native, c.error == 0 ? c.native : "unchanged") << c.name;
  }
}

// A work directory full of what a hostile archive may leave, beside a
// directory outside it that must stay exactly as it is.
class ClearDirectoryTest : public ::testing::Test {
 protected:
  static constexpr int kDepth = 64;  // deeper than FewDescriptors leaves descriptors

  ClearDirectoryTest() {
    fs::create_directories(outside_ + "DOOR");
    std::ofstream(outside_ + "DOOR/SETUP.KS") << "setup";
    std::ofstream(outside_ + "DOOR/KOVASEND.LOG") << "log";
    fs::create_directories(work_);
    std::ofstream(work_ + "KOVABBS.MSG") << "replies";
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(::mkfifo((work_ + "FIFO").c_str(), 0600), 0);
    fs::create_symlink(outside_ + "NEVER.DAT", work_ + "MESSAGES.DAT");  // dangling
    fs::create_directory_symlink(outside_ + "DOOR", work_ + "D");
    fs::create_symlink(outside_ + "DOOR/SETUP.KS", work_ + "LINKED.MSG");
    // A hard link needs both names on one file system, which holds because work_ and outside_ lie
    // under the same temporary directory.
    fs::create_hard_link(outside_ + "DOOR/KOVASEND.LOG", work_ + "HARD.MSG");
    // Nested subdirectories, the deepest with a file and a link out.
    std::string deep = work_ + "SUB";
    fs::create_directory(deep);
    // Goes down by descriptor: each level is made and opened relative to its parent, and the
    // parent is closed once the child is open, so at most two are held here whatever the depth.
    int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < kDepth; ++i) {
      EXPECT_EQ(::mkdirat(fd, "a", 0700), 0);
      int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY);
      ::close(fd);
      fd = next;
    }
    EXPECT_EQ(::symlinkat((outside_ + "DOOR").c_str(), fd, "OUT"), 0);
    int file = ::openat(fd, "BOTTOM.TXT", O_WRONLY | O_CREAT, 0600);
    ::close(file);
    ::close(fd);
    // A directory its owner may not even read.
    fs::create_directories(work_ + "LOCKED/INNER");
    std::ofstream(work_ + "LOCKED/INNER/X") << "x";
    // Comes after the contents are made, since an ordinary user could not create anything inside
    // once the permissions are gone.
    fs::permissions(work_ + "LOCKED", fs::perms::none);
    before_ = Snapshot(outside_);
  }

  // Every entry below `dir` with its kind and contents, links not followed.
  static std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
      // The link test has to come first: is_directory() follows links and would report a link to a
      // directory as "dir".
      std::string what = entry.is_symlink()     ? "link " + fs::read_symlink(entry).string()
                         : entry.is_directory() ? "dir"
                                                : "file ";
      if (what == "file ") {
        std::ifstream in(entry.path());
        what += std::string(std::istreambuf_iterator<char>(in), {});
      }
      entries[entry.path().string()] = what;
    }
    return entries;
  }
  std::vector<std::string> WorkEntries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(work_))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  fixture::TempDir dir_;
  std::string work_ = dir_.path() + "TEMP/1/";
  std::string outside_ = dir_.path() + "BBS/";
  std::map<std::string, std::string> before_;
};

// Lowers the limit of open descriptors to a few more than are open now.
class FewDescriptors {
 public:
  FewDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlim_t open_now = 0;
    // The count includes the descriptor the iteration itself holds on /proc/self/fd.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++open_now;
    struct rlimit few = saved_;
    // Only the soft limit is lowered; with the hard limit untouched, the destructor may raise it
    // again without privileges. With 5 counted the limit is 21. The 16 to spare are far fewer than
    // the 64 nested levels, so a removal that kept one descriptor per level would run out.
    few.rlim_cur = open_now + 16;
    ::setrlimit(RLIMIT_NOFILE, &few);
  }
  ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  // A copy would restore the limit when it is destroyed, while the original is still meant to keep
  // it low.
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;

 private:
  struct rlimit saved_ {};
};

TEST_F(ClearDirectoryTest, RemovesEveryEntryAndNothingOutside) {
  {
    // Lives in its own block so that the normal limit is back before the checks below open
    // directories and files.
    FewDescriptors few;
    EXPECT_EQ(ClearDirectory({}, work_), 0);
  }
  EXPECT_TRUE(fs::is_directory(work_));
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(outside_), before_);
  // The dangling link was removed as a name; nothing was created at its target.
  EXPECT_FALSE(fs::exists(outside_ + "NEVER.DAT"));
}

TEST_F(ClearDirectoryTest, DosNamesAndMissingDirectories) {
  DriveMap drives = DriveMap::Parse("C=" + dir_.path());
  EXPECT_EQ(ClearDirectory(drives, "C:\\temp\\1\\"), 0);
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{});
  EXPECT_EQ(ClearDirectory(drives, "C:\\temp\\2\\"), 3);
  // An existing file named with a trailing slash is no directory either, hence 3.
  EXPECT_EQ(ClearDirectory({}, outside_ + "DOOR/SETUP.KS/"), 3);
  int error = -1;
  EXPECT_TRUE(RemoveAllButPlainFiles(drives, "C:\\temp\\2\\", &error).empty());
  EXPECT_EQ(error, 3);
}

TEST_F(ClearDirectoryTest, AfterUnpackingOnlyFilesWithOneNameStay) {
  int error = -1;
  std::vector<RemovedEntry> removed;
  {
    FewDescriptors few;
    removed = RemoveAllButPlainFiles({}, work_, &error);
  }
  EXPECT_EQ(error, 0);
  std::vector<std::pair<std::string, EntryKind>> got;
  // RemovedEntry has no comparison operator, so the entries are copied into pairs that EXPECT_EQ
  // can compare.
  for (const RemovedEntry& entry : removed) got.emplace_back(entry.name, entry.kind);
  const std::vector<std::pair<std::string, EntryKind>> expected = {
      {"D", EntryKind::kSymbolicLink},    {"FIFO", EntryKind::kFifo},
      {"HARD.MSG", EntryKind::kHardLink}, {"LINKED.MSG", EntryKind::kSymbolicLink},
      {"LOCKED", EntryKind::kDirectory},  {"MESSAGES.DAT", EntryKind::kSymbolicLink},
      {"SUB", EntryKind::kDirectory},
  };
  EXPECT_EQ(got, expected);
  // HARD.MSG is gone although it is a regular file, because KOVASEND.LOG outside is a second name
  // for it. KOVABBS.MSG has a single name and stays.
  EXPECT_EQ(WorkEntries(), std::vector<std::string>{"KOVABBS.MSG"});
  EXPECT_EQ(Snapshot(outside_), before_);
}

}  // namespace
}  // namespace ks::platform
