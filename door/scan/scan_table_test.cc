#include "door/scan/scan_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// Appends, cuts, reads and writes in every mix, of sizes on both sides of
// the table's gathering and reading ahead, against a plain string holding
// what the file should: what the table reads, and what the file holds at
// the end, are the string's bytes.
TEST(ScanTableTest, BufferedBytesAreTheFilesBytes) {
  fixture::TempDir dir;
  platform::DriveMap drives;
  const std::string name = dir.path() + "SCANTABL.1";
  ScanTable table;
  table.Begin(drives, name, 1, {});
  // Area 1 spans the whole file.
  ScanAreaEntry& area = table.Entry(1);
  std::string expected;
  std::mt19937 random(7);
  auto below = [&random](uint64_t n) { return n == 0 ? 0 : random() % n; };
  auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
  };
  const size_t sizes[] = {1, 5, 300, 64 * 1024 - 1, 64 * 1024 + 3, 200 * 1024};
  for (int step = 0; step < 400; ++step) {
    const size_t size = sizes[below(std::size(sizes))];
    switch (below(5)) {
      case 0:
      case 1: {
        const std::string added = bytes(size);
        if (size == 1)
          table.AppendByte(static_cast<uint8_t>(added[0]));
        else
          table.AppendBytes(added);
        expected += added;
        break;
      }
      case 2: {
        const uint64_t cut = expected.size() - below(std::min<uint64_t>(expected.size(), size) + 1);
        table.TruncateTo(cut);
        expected.resize(cut);
        break;
      }
      case 3: {
        const uint32_t first = static_cast<uint32_t>(below(expected.size() + 1));
        const std::string written = bytes(size);
        area.MessageCount = static_cast<uint32_t>(expected.size());
        table.WriteBlock(1, first, written);
        expected.replace(first, std::min(written.size(), expected.size() - first), written, 0,
                         std::min(written.size(), expected.size() - first));
        break;
      }
      default: {
        const uint32_t first = static_cast<uint32_t>(below(expected.size() + 1));
        area.MessageCount = static_cast<uint32_t>(expected.size());
        std::string read;
        table.ReadBlock(1, first, static_cast<uint32_t>(size), &read);
        ASSERT_EQ(read, expected.substr(first, size)) << "step " << step;
      }
    }
    ASSERT_EQ(table.FileSize(), expected.size()) << "step " << step;
  }
  table.WriteAppended();
  std::string contents;
  ASSERT_EQ(platform::ReadWholeFile(drives, name, &contents), 0);
  EXPECT_EQ(contents, expected);
  table.Delete();
}

}  // namespace
}  // namespace ks
