/*
 * Runs File and the whole-file helpers against real files in a temporary directory that the drive
 * map presents as drive C. The fixture puts DATA/TEN.DAT there with the ten digits in it, so a
 * byte's value is also its offset and the expected reads can be checked by eye. Calls return 0 or
 * a DOS error number. What reached the disk is mostly read back through a plain ifstream, so a
 * mistake in File's own reading cannot hide one in its writing.
 */
#include "common/platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, in declaration order: dir_ has to stand before
  // root_, which takes its path. Names are joined to root_ with no separator, so that path must
  // end in a slash.
  FileTest() {
    fs::create_directory(root_ + "DATA");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test opens it.
    std::ofstream(root_ + "DATA/TEN.DAT") << "0123456789";
    drives_ = DriveMap::Parse("C=" + root_);
  }

  // A file that cannot be opened gives an empty string, so an empty result alone does not show
  // that the file exists.
  std::string Contents(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fixture::TempDir dir_;
  std::string root_ = dir_.path();
  DriveMap drives_;
};

TEST_F(FileTest, OpenErrorsAreDosNumbers) {
  struct Case {
    const char* name;
    OpenMode mode;
    int error;
  };
  // A missing last name is 2 and a missing directory before it is 3, also in the modes that may
  // make a file. The last row finds the upper-case names from lower-case ones.
  const Case cases[] = {
      {"C:\\DATA\\NONE.DAT", OpenMode::kRead, 2},
      {"C:\\DATA\\NONE.DAT", OpenMode::kReadWrite, 2},
      {"C:\\NODIR\\TEN.DAT", OpenMode::kRead, 3},
      {"C:\\NODIR\\NEW.DAT", OpenMode::kCreate, 3},
      {"C:\\NODIR\\NEW.DAT", OpenMode::kOpenAlways, 3},
      {"C:\\DATA\\TEN.DAT\\X", OpenMode::kRead, 3},  // a file on the way
      {"C:\\DATA", OpenMode::kRead, 5},
      {"C:\\DATA", OpenMode::kReadWrite, 5},
      {"E:\\DATA\\TEN.DAT", OpenMode::kRead, 3},  // no such drive
      {"c:\\data\\ten.dat", OpenMode::kRead, 0},
  };
  for (const Case& c : cases) {
    File file;
    EXPECT_EQ(file.Open(drives_, c.name, c.mode), c.error) << c.name;
    EXPECT_EQ(file.is_open(), c.error == 0) << c.name;
  }
}

// The modes for what callers' programs leave: links, fifos and directories
// are refused, and nothing is made or read through a link.
TEST_F(FileTest, PlainFileModesNeverGoThroughALink) {
  fs::create_symlink(root_ + "DATA/TEN.DAT", root_ + "DATA/LINK.DAT");
  // The target is never made by the test itself, so finding it later would mean that an open had
  // created it through the link.
  fs::create_symlink(root_ + "OUTSIDE.DAT", root_ + "DATA/DANGLING.DAT");
  ASSERT_EQ(::mkfifo((root_ + "DATA/FIFO.DAT").c_str(), 0600), 0);
  fs::create_directory(root_ + "DATA/SUB.DAT");
  struct Case {
    const char* name;
    OpenMode mode;
    int error;
  };
  // Rows run in order on one directory. NEW.DAT can succeed with kCreateNew only once, because
  // that mode refuses a name that is already taken, even by a plain file.
  const Case cases[] = {
      {"C:\\DATA\\TEN.DAT", OpenMode::kReadPlainFile, 0},
      {"C:\\DATA\\LINK.DAT", OpenMode::kReadPlainFile, 5},
      {"C:\\DATA\\DANGLING.DAT", OpenMode::kReadPlainFile, 5},
      {"C:\\DATA\\FIFO.DAT", OpenMode::kReadPlainFile, 5},  // at once: no writer is waited for
      {"C:\\DATA\\SUB.DAT", OpenMode::kReadPlainFile, 5},
      {"C:\\DATA\\NONE.DAT", OpenMode::kReadPlainFile, 2},
      {"C:\\NODIR\\NONE.DAT", OpenMode::kReadPlainFile, 3},
      {"C:\\DATA\\NEW.DAT", OpenMode::kCreateNew, 0},
      {"C:\\DATA\\TEN.DAT", OpenMode::kCreateNew, 5},
      {"C:\\DATA\\LINK.DAT", OpenMode::kCreateNew, 5},
      {"C:\\DATA\\DANGLING.DAT", OpenMode::kCreateNew, 5},
      {"C:\\DATA\\FIFO.DAT", OpenMode::kCreateNew, 5},
      {"C:\\NODIR\\NEW.DAT", OpenMode::kCreateNew, 3},
  };
  for (const Case& c : cases) {
    File file;
    EXPECT_EQ(file.Open(drives_, c.name, c.mode), c.error) << c.name;
    EXPECT_EQ(file.is_open(), c.error == 0) << c.name;
  }
  EXPECT_FALSE(fs::exists(root_ + "OUTSIDE.DAT"));
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), "0123456789");

  File plain;
  ASSERT_EQ(plain.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kReadPlainFile), 0);
  // Offset 6 plus 4 bytes ends exactly at the tenth byte, so the read is complete.
  char bytes[4];
  EXPECT_EQ(plain.ReadExactly(6, bytes, 4), 0);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(plain.WriteAt(0, "x", 1), 6);  // read only
  File made;
  ASSERT_EQ(made.Open(drives_, "C:\\DATA\\MADE.DAT", OpenMode::kCreateNew), 0);
  EXPECT_EQ(made.WriteAt(0, "new", 3), 0);
  EXPECT_EQ(Contents(root_ + "DATA/MADE.DAT"), "new");
}

TEST_F(FileTest, ErrnoToDos) {
  const std::pair<int, int> on_read[] = {{0, 0},      {ENOENT, 2},  {ENOTDIR, 3},  {EMFILE, 4},
                                         {ENFILE, 4}, {EACCES, 5},  {EPERM, 5},    {EISDIR, 5},
                                         {EBADF, 6},  {EROFS, 150}, {ENOSPC, 101}, {EIO, 100}};
  // The second argument is false for a failed read and true for a failed write. EIO is tried both
  // ways: 100 for the read, 101 for the write.
  for (const auto& [errno_value, dos] : on_read) EXPECT_EQ(DosErrorOf(errno_value, false), dos);
  EXPECT_EQ(DosErrorOf(EIO, true), 101);
}

TEST_F(FileTest, ReadsAtOffsetsAndShortReads) {
  File file;
  ASSERT_EQ(file.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kRead), 0);
  char buffer[8] = {};
  EXPECT_EQ(file.ReadExactly(2, buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "2345");
  // A whole record that is not all there is error 100.
  EXPECT_EQ(file.ReadExactly(8, buffer, 4), 100);
  // Offset 10 is the end of the file: one byte from there is missing, while a read of no bytes
  // succeeds.
  EXPECT_EQ(file.ReadExactly(10, buffer, 1), 100);
  EXPECT_EQ(file.ReadExactly(10, buffer, 0), 0);
  // Starts at a value no read here can return, so a call that left it unset would be noticed.
  size_t got = 99;
  // ReadAt, unlike ReadExactly, takes a short read as success and reports the count: 10 - 7 leaves
  // 3 bytes. Past the end the count is 0, still without an error.
  EXPECT_EQ(file.ReadAt(7, buffer, 8, &got), 0);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.ReadAt(50, buffer, 8, &got), 0);
  EXPECT_EQ(got, 0u);
  // A file opened for reading cannot be written.
  EXPECT_NE(file.WriteAt(0, "x", 1), 0);
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), "0123456789");
}

TEST_F(FileTest, GatheredWriteLaysThePartsEndToEnd) {
  // More parts than one system call takes, some of them empty.
  std::vector<std::string> texts;
  std::vector<std::string_view> parts;
  // The write starts at offset 5, so the first five digits stay. The lengths 0 to 4 repeat 600
  // times, which adds 6000 bytes and makes a file of 6005.
  std::string expected = "01234";
  for (int p = 0; p < 3000; ++p)
    texts.push_back(std::string(p % 5, static_cast<char>('a' + p % 26)));
  // The views are taken only once texts is complete. Growing the vector moves its strings, and a
  // view of a short string's characters would then dangle.
  for (const std::string& text : texts) {
    parts.push_back(text);
    expected += text;
  }
  File file;
  ASSERT_EQ(file.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kReadWrite), 0);
  ASSERT_EQ(file.WriteAt(5, parts), 0);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), expected);
  EXPECT_EQ(file.WriteAt(0, parts), 103);  // closed
}

TEST_F(FileTest, SpaceSetAsideKeepsTheSizeAndTruncateGivesItBack) {
  File file;
  ASSERT_EQ(file.Open(drives_, "C:\\DATA\\NEW.DAT", OpenMode::kCreate), 0);
  ASSERT_EQ(file.WriteAt(0, "abc", 3), 0);
  // Setting space aside depends on the file system, so a refusal skips the test instead of failing
  // it.
  if (!file.Reserve(3, 8 << 20)) GTEST_SKIP() << "this file system sets no space aside";
  uint64_t size = 0;
  uint64_t on_disk = 0;
  ASSERT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(file.DiskSpace(&on_disk), 0);
  EXPECT_GE(on_disk, uint64_t{8} << 20);
  // Cutting to the size the file already has changes no content but must release the 8 MiB. The 1
  // MiB bound below leaves room for rounding to whole blocks.
  ASSERT_EQ(file.Truncate(3), 0);
  ASSERT_EQ(file.DiskSpace(&on_disk), 0);
  EXPECT_LT(on_disk, uint64_t{1} << 20);
  EXPECT_EQ(Contents(root_ + "DATA/NEW.DAT"), "abc");
}

TEST_F(FileTest, ClosedFileRefusesEverything) {
  File file;
  char buffer[1];
  size_t got = 0;
  uint64_t size = 0;
  EXPECT_NE(file.ReadAt(0, buffer, 1, &got), 0);
  EXPECT_NE(file.ReadExactly(0, buffer, 1), 0);
  EXPECT_NE(file.WriteAt(0, "x", 1), 0);
  EXPECT_NE(file.Append("x", 1, &size), 0);
  EXPECT_NE(file.Size(&size), 0);
  EXPECT_NE(file.Truncate(0), 0);
  // Closing a File that was never opened is a success, unlike the calls above.
  EXPECT_EQ(file.Close(), 0);
}

TEST_F(FileTest, CreateEmptiesAndOpenAlwaysKeeps) {
  File file;
  ASSERT_EQ(file.Open(drives_, "C:\\data\\ten.dat", OpenMode::kOpenAlways), 0);
  uint64_t size = 0;
  EXPECT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(file.size_when_opened(), 10u);
  // The object is still open here; Open replaces the earlier file without a Close, and
  // size_when_opened follows the new one.
  ASSERT_EQ(file.Open(drives_, "C:\\data\\ten.dat", OpenMode::kCreate), 0);
  EXPECT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(file.size_when_opened(), 0u);
  // A new file is made with the name as written.
  ASSERT_EQ(file.Open(drives_, "C:\\data\\New.Dat", OpenMode::kOpenAlways), 0);
  // The existing directory keeps its spelling on disk, DATA, though the caller wrote it in lower
  // case; only the new last name is taken as written.
  EXPECT_EQ(file.path(), root_ + "DATA/New.Dat");
  EXPECT_EQ(file.WriteAt(3, "abc", 3), 0);
  EXPECT_EQ(file.Close(), 0);
  // The gap before offset 3 reads as zeros. The explicit length is needed because a plain literal
  // would end at the first NUL.
  EXPECT_EQ(Contents(root_ + "DATA/New.Dat"), std::string("\0\0\0abc", 6));
}

// Each mode that opens an existing file takes it under whatever spelling it
// has on disk and never makes a second file beside it, also once its
// directory was remembered and then renamed.
TEST_F(FileTest, ExistingFilesAreOpenedUnderTheirOwnSpelling) {
  for (const OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kOpenAlways,
                              OpenMode::kReadPlainFile, OpenMode::kCreate}) {
    for (const char* dir : {"DATA", "Data", "data"}) {
      // The root holds a single entry, so the first one found is the data directory under whatever
      // name the previous round left.
      fs::rename(fs::directory_iterator(root_)->path(), root_ + dir);
      // Written again each round because kCreate empties the file. It truncates the same name, so
      // the directory still holds one entry.
      std::ofstream(root_ + dir + "/TEN.DAT") << "0123456789";
      File file;
      ASSERT_EQ(file.Open(drives_, "C:\\DATA\\ten.dat", mode), 0) << dir;
      EXPECT_EQ(file.path(), root_ + dir + "/TEN.DAT");
      EXPECT_EQ(file.Close(), 0);
      EXPECT_EQ(std::distance(fs::directory_iterator(root_ + dir), fs::directory_iterator()), 1)
          << dir;
    }
  }
  File file;
  EXPECT_EQ(file.Open(drives_, "C:\\DATA\\ten.dat", OpenMode::kCreateNew), 5);
  // A new file goes into the directory under its spelling now.
  ASSERT_EQ(file.OpenAsWritten(drives_, "C:\\DATA\\001.NDX", OpenMode::kCreateNew), 0);
  fs::rename(root_ + "data", root_ + "Data");
  ASSERT_EQ(file.OpenAsWritten(drives_, "C:\\DATA\\002.NDX", OpenMode::kCreateNew), 0);
  // The first new file went into data, which was then renamed. A directory name remembered from
  // that open would no longer be right.
  EXPECT_EQ(file.path(), root_ + "Data/002.NDX");
}

TEST_F(FileTest, TruncateCutsTheFile) {
  File file;
  ASSERT_EQ(file.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kReadWrite), 0);
  EXPECT_EQ(file.Truncate(4), 0);
  uint64_t size = 0;
  EXPECT_EQ(file.Size(&size), 0);
  EXPECT_EQ(size, 4u);
  char buffer[8];
  // Only four bytes are left, so asking for five is error 100.
  EXPECT_EQ(file.ReadExactly(0, buffer, 5), 100);
  EXPECT_EQ(file.WriteAt(4, "X", 1), 0);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), "0123X");
}

TEST_F(FileTest, AppendsFromTwoFilesLandWhereTheyReport) {
  // Two separate opens of one file, so neither can rely on an end of file it noted earlier.
  File a, b;
  ASSERT_EQ(a.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kReadWrite), 0);
  ASSERT_EQ(b.Open(drives_, "c:\\data\\ten.dat", OpenMode::kReadWrite), 0);
  uint64_t landed_a1 = 0, landed_b = 0, landed_a2 = 0;
  EXPECT_EQ(a.Append("AAAA", 4, &landed_a1), 0);
  EXPECT_EQ(b.Append("BBBBBB", 6, &landed_b), 0);
  EXPECT_EQ(a.Append("CC", 2, &landed_a2), 0);
  // The file starts with 10 bytes; 10 + 4 gives 14 and 14 + 6 gives 20.
  EXPECT_EQ(landed_a1, 10u);
  EXPECT_EQ(landed_b, 14u);
  EXPECT_EQ(landed_a2, 20u);
  // Each object reads what the other appended, at the offsets reported.
  char buffer[6];
  EXPECT_EQ(b.ReadExactly(landed_a1, buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "AAAA");
  EXPECT_EQ(a.ReadExactly(landed_b, buffer, 6), 0);
  EXPECT_EQ(std::string(buffer, 6), "BBBBBB");
  EXPECT_EQ(b.ReadExactly(landed_a2, buffer, 2), 0);
  EXPECT_EQ(std::string(buffer, 2), "CC");
  // A record written at an offset does not move the append point.
  EXPECT_EQ(a.WriteAt(0, "zz", 2), 0);
  uint64_t landed = 0;
  EXPECT_EQ(a.Append("D", 1, &landed), 0);
  // 20 + 2, the end of the file, and not 2, where the write at offset 0 stopped.
  EXPECT_EQ(landed, 22u);
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), "zz23456789AAAABBBBBBCCD");
}

// Two writers racing, as two nodes appending to one message base: every
// record lands whole at its own offset.
TEST_F(FileTest, RacingAppendsNeverOverlap) {
  constexpr int kRecords = 500;
  constexpr size_t kLength = 37;
  std::vector<uint64_t> offsets[2];
  std::thread writers[2];
  for (int w = 0; w < 2; ++w) {
    // The index is captured by value because the loop changes it while the thread runs. Each
    // thread appends to its own vector, so no lock is needed.
    writers[w] = std::thread([&, w] {
      File file;
      if (file.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kReadWrite) != 0) return;
      std::string record(kLength, static_cast<char>('a' + w));
      for (int i = 0; i < kRecords; ++i) {
        uint64_t landed = 0;
        // A failure just ends the thread; the checks on the file size and on the number of offsets
        // then fail in the main thread.
        if (file.Append(record.data(), record.size(), &landed) != 0) return;
        offsets[w].push_back(landed);
      }
    });
  }
  for (std::thread& t : writers) t.join();
  std::string contents = Contents(root_ + "DATA/TEN.DAT");
  // 10 + 2 * 500 * 37 = 37010 bytes. An overlap would make the file shorter.
  ASSERT_EQ(contents.size(), 10 + 2 * kRecords * kLength);
  std::set<uint64_t> all;
  for (int w = 0; w < 2; ++w) {
    ASSERT_EQ(offsets[w].size(), static_cast<size_t>(kRecords));
    for (uint64_t offset : offsets[w]) {
      EXPECT_EQ(contents.substr(offset, kLength), std::string(kLength, 'a' + w)) << offset;
      all.insert(offset);
    }
  }
  // A set drops duplicates, so 1000 entries mean that no offset was reported twice.
  EXPECT_EQ(all.size(), static_cast<size_t>(2 * kRecords));
}

TEST_F(FileTest, WholeFileHelpers) {
  std::string text;
  EXPECT_EQ(ReadWholeFile(drives_, "c:\\data\\ten.dat", &text), 0);
  EXPECT_EQ(text, "0123456789");
  EXPECT_EQ(ReadWholeFile(drives_, "C:\\DATA\\NONE.DAT", &text), 2);
  // The failed read clears the digits left by the read before it.
  EXPECT_EQ(text, "");
  // The new content has an embedded NUL and is shorter than the old, so this shows both that the
  // length is respected and that no old bytes remain.
  EXPECT_EQ(WriteWholeFile(drives_, "C:\\data\\ten.dat", std::string("a\0b", 3)), 0);
  EXPECT_EQ(Contents(root_ + "DATA/TEN.DAT"), std::string("a\0b", 3));
  EXPECT_EQ(WriteWholeFile(drives_, "C:\\NODIR\\X.DAT", "x"), 3);
}

TEST_F(FileTest, MovedFileKeepsItsDescriptor) {
  File a;
  ASSERT_EQ(a.Open(drives_, "C:\\DATA\\TEN.DAT", OpenMode::kRead), 0);
  File b = std::move(a);
  // The descriptor has one owner: after the move only b holds it, and b reads on without a new
  // open.
  EXPECT_FALSE(a.is_open());
  char buffer[2];
  EXPECT_EQ(b.ReadExactly(8, buffer, 2), 0);
  EXPECT_EQ(std::string(buffer, 2), "89");
}

}  // namespace
}  // namespace ks::platform
