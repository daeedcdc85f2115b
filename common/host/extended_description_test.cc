/*
 * Checks both description readers against small files whose line positions are known. DatLines and
 * Stored build the two formats from plain lists of lines, and the fixture writes them into a
 * temporary directory. The tables then vary the reference (index and count, or position and size)
 * over one file, including values that point outside it.
 */
#include "common/host/extended_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/host/extended_line_rec.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using Lines = std::vector<std::string>;

class ExtendedDescription : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(platform::WriteWholeFile(drives_, dir_.path() + name, bytes), 0);
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
};

// Each line becomes a full 51-byte record, even an empty one, so a line's place in the list is its
// record index.
std::string DatLines(const Lines& lines) {
  std::string bytes;
  for (const std::string& text : lines) {
    ExtendedLineRec line;
    line.Set(ExtendedLineRec::Text, text);
    bytes += line.view();
  }
  return bytes;
}

TEST_F(ExtendedDescription, ExtendedDatLinesOfOneDescription) {
  // Descriptions of 3 lines: 0 = "a0" "a1" "a2", 1 = "b0" "" "b2", 2 = "c0" and
  // a line cut short.
  const std::string file =
      DatLines({"a0", "a1", "a2", "b0", "", "b2", "c0", "c1"}).substr(0, 8 * 51 - 1);
  Write("EXTENDED.DAT", file);
  struct Case {
    int32_t index;
    int line_count;
    Lines expected;
  };
  // The start is index x count, so {1, 2} begins at record 2 and gives "a2" and "b0", across the
  // 3-line grouping. A count of 100 is held to 99 and still ends at the empty record 4.
  const Case cases[] = {
      {0, 3, {"a0", "a1", "a2"}},
      {1, 3, {"b0"}},  // ends at the empty line
      {2, 3, {"c0"}},  // ends at the partial record
      {3, 3, {}},
      {-1, 3, {}},
      {0, 0, {}},
      {0, -3, {}},
      {1, 2, {"a2", "b0"}},
      {0, 100, {"a0", "a1", "a2", "b0"}},
      {INT32_MAX, 9, {}},
      {INT32_MAX, 1000, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadExtendedDatDescription(drives_, dir_.path(), c.index, c.line_count), c.expected)
        << c.index << " x " << c.line_count;
  }
  EXPECT_EQ(ReadExtendedDatDescription(drives_, dir_.path(), 0), (Lines{"a0", "a1", "a2", "b0"}))
      << "9 lines by default";
  std::filesystem::remove(dir_.path() + "EXTENDED.DAT");
  EXPECT_EQ(ReadExtendedDatDescription(drives_, dir_.path(), 0, 3), Lines{});
}

TEST_F(ExtendedDescription, ExtendedDatLinesAreHeldToTheirField) {
  std::string file = DatLines({"x", "y"});
  file[0] = static_cast<char>(255);  // the first line's length byte
  Write("EXTENDED.DAT", file);
  // The length of 255 is held to the 50 characters of the field: "x" and the 49 zero bytes after
  // it. The second record is read as usual.
  EXPECT_EQ(ReadExtendedDatDescription(drives_, dir_.path(), 0, 2),
            (Lines{"x" + std::string(49, '\0'), "y"}));
}

std::string Stored(const Lines& lines) {
  std::string bytes;
  for (const std::string& line : lines) AppendStoredLine(&bytes, line);
  return bytes;
}

// The tail is written as two literals because "\x05ab" in one would be read as a single hex
// escape.
TEST_F(ExtendedDescription, ExtFileLinesInTheNamedBytes) {
  // Two descriptions: "one" "two" from byte 1 (8 bytes), "three" "" "x" from
  // byte 9 (9 bytes), then a line whose length byte runs past the file.
  const std::string file = Stored({"one", "two"}) + Stored({"three", "", "x"}) +
                           "\x05"
                           "ab";
  Write("TESTFA1.EXT", file);
  const std::string name = dir_.path() + "TESTFA1.EXT";
  struct Case {
    const char* what;
    int32_t position;
    int32_t size;
    Lines expected;
  };
  // A stored line takes its length plus one byte, so "one" uses 4 of the 7 bytes in the third case
  // and "two" no longer fits in the 3 left. The file has 8 + 9 + 3 = 20 bytes: a size of 40 from
  // position 9 is held to 12, and the tail is dropped because it claims 5 characters and has 2.
  const Case cases[] = {
      {"first", 1, 8, {"one", "two"}},
      {"second, with its empty line", 9, 9, {"three", "", "x"}},
      {"size ends inside a line", 1, 7, {"one"}},
      {"size beyond the text", 9, 40, {"three", "", "x"}},
      {"huge size", 1, INT32_MAX, {"one", "two", "three", "", "x"}},
      {"none", -1, 8, {}},
      {"position 0", 0, 8, {}},
      {"size 0", 1, 0, {}},
      {"negative size", 1, -8, {}},
      {"position at the end of the file", static_cast<int32_t>(file.size()) + 1, 8, {}},
      {"position past the file", 1000, 8, {}},
      {"huge position", INT32_MAX, 8, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadExtFileDescription(drives_, name, c.position, c.size), c.expected) << c.what;
  }
  EXPECT_EQ(ReadExtFileDescription(drives_, dir_.path() + "NONE.EXT", 1, 8), Lines{});
}

TEST_F(ExtendedDescription, ExtFileDescriptionsStopAtTheMostLines) {
  Lines many;
  // The 150 lines take 490 bytes, well inside the size passed below, so the text does not run out
  // first and the last line kept is "98".
  for (int i = 0; i < 150; ++i) many.push_back(std::to_string(i));
  Write("MANY.EXT", Stored(many));
  const Lines lines = ReadExtFileDescription(drives_, dir_.path() + "MANY.EXT", 1, 32767);
  EXPECT_EQ(lines, Lines(many.begin(), many.begin() + kMaxExtendedLines));
}

}  // namespace
}  // namespace ks
