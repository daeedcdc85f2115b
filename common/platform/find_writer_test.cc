/*
 * Follows what FindWriter reports for one file while it is closed, open for reading, open for
 * writing and closed again, and for a name that does not exist.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/platform/file.h"
#include "tests/fixture/temp_dir.h"

namespace ks::platform {
namespace {

TEST(FindWriterTest, TellsWhetherAnyoneHoldsTheFileOpenForWriting) {
  fixture::TempDir dir;
  const std::string name = dir.path() + "TEMPLOG.1";
  std::ofstream(name) << "visit";
  const DriveMap drives;
  EXPECT_EQ(FindWriter(drives, name), WriterState::kNone);
  {
    File reader;
    ASSERT_EQ(reader.OpenNative(name, OpenMode::kRead), 0);
    EXPECT_EQ(FindWriter(drives, name), WriterState::kNone);
    File writer;
    ASSERT_EQ(writer.OpenNative(name, OpenMode::kReadWrite), 0);
    EXPECT_EQ(FindWriter(drives, name), WriterState::kOpenForWriting);
  }
  // Both Files went out of scope with the block, which closed them.
  EXPECT_EQ(FindWriter(drives, name), WriterState::kNone);
  EXPECT_EQ(FindWriter(drives, dir.path() + "MISSING.1"), WriterState::kUnknown);
}

}  // namespace
}  // namespace ks::platform
