/*
 * Exercises the start-up reads against a complete BBS written into a temporary directory. The
 * tests then shorten or remove one file, or ask for a record beyond its end, and compare what the
 * load returns with the fixture's own records or with a zero record. Damage builds up within a
 * test, so the order of its steps matters.
 */
#include "common/host/host_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/host/host_strings_rec.h"
#include "common/host/host_texts.h"
#include "common/platform/file.h"
#include "common/util/failure.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

class HostLoad : public ::testing::Test {
 protected:
  void SetUp() override { bbs_.WriteAll(); }
  std::string Data(const char* name) { return bbs_.NativeDir("data") + name; }
  // Cuts a written file to `size` bytes.
  void Cut(const std::string& path, uint64_t size) { std::filesystem::resize_file(path, size); }
  // Gives 0 when `load` returns normally; an exception other than DosFailure passes through and
  // fails the test.
  int DosErrorOf(auto&& load) {
    try {
      load();
    } catch (const DosFailure& failure) {
      return failure.number();
    }
    return 0;
  }

  // Declaration order is construction order: the fixture needs the directory's path, and the drive
  // map comes from the fixture.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path()};
  platform::DriveMap drives_ = bbs_.Drives();
};

TEST_F(HostLoad, ConfigCutShortIsRefusedAndAMissingOneIsUnrecoverable) {
  // One byte below generation A's 9471 gives the 9470 in the expected text. A wrong size is
  // reported in `problem`, while a missing file raises DOS error 2, file not found.
  Cut(bbs_.NativeDir("bbs") + "RENEGADE.DAT", GenerationA().config.size - 1);
  const HostConfigLoad cut = LoadHostConfig(drives_, bbs_.setup().Get(SetupRec::RenegadePath));
  EXPECT_EQ(cut.problem, "RENEGADE.DAT is 9470 bytes, a size of no BBS release this door knows");
  std::filesystem::remove(bbs_.NativeDir("bbs") + "RENEGADE.DAT");
  EXPECT_EQ(DosErrorOf([&] { LoadHostConfig(drives_, bbs_.setup().Get(SetupRec::RenegadePath)); }),
            2);
}

TEST_F(HostLoad, UserFailuresTellTheStepThatFailed) {
  // The fixture holds records 0 to 3, so 4 is the first number past the end.
  HostUserLoad beyond = LoadHostUser(drives_, bbs_.config(), 4);
  EXPECT_EQ(beyond.status, HostUserStatus::kReadFailed);
  EXPECT_EQ(beyond.dos_error, 100);

  // 3 * 1567 - 1 = 4700 bytes: records 0 and 1 stay whole and record 2 lacks its last byte.
  Cut(Data("USERS.DAT"), 3 * GenerationA().user.size - 1);  // record 2 cut short
  HostUserLoad short_record = LoadHostUser(drives_, bbs_.config(), 2);
  EXPECT_EQ(short_record.status, HostUserStatus::kReadFailed);
  EXPECT_EQ(short_record.user, HostUserRec(GenerationA()));
  EXPECT_EQ(LoadHostUser(drives_, bbs_.config(), 1).status, HostUserStatus::kLoaded);

  std::filesystem::remove(Data("USERS.DAT"));
  HostUserLoad missing = LoadHostUser(drives_, bbs_.config(), 1);
  EXPECT_EQ(missing.status, HostUserStatus::kOpenFailed);
  EXPECT_EQ(missing.dos_error, 2);

  // USERS.DAT is already gone here, yet the status is kCannotName: the name is resolved before any
  // open is tried.
  HostConfigRec unmapped = bbs_.config();
  unmapped.Set(HostConfigRec::DataPath, "Q:\\DATA\\");
  EXPECT_EQ(LoadHostUser(drives_, unmapped, 1).status, HostUserStatus::kCannotName);
}

TEST_F(HostLoad, ColorSchemeIsRecordNumberMinusOneOrZero) {
  const ColorSchemeRec zero;
  struct Case {
    uint8_t scheme;
    const ColorSchemeRec& expected;
  } cases[] = {{0, zero}, {1, bbs_.schemes()[0]}, {2, bbs_.schemes()[1]}, {3, zero}};
  for (const Case& c : cases) {
    HostUserRec user{GenerationA()};
    user.Set(HostUserRec::ColorScheme, c.scheme);
    EXPECT_EQ(LoadColorScheme(drives_, bbs_.config(), user), c.expected)
        << "scheme " << int{c.scheme};
  }
  // A scheme record cut short is missing as a whole.
  Cut(Data("SCHEME.DAT"), 2 * ColorSchemeRec::kSize - 1);
  // Scheme 2 is record 1, the one that has just lost its last byte.
  HostUserRec user{GenerationA()};
  user.Set(HostUserRec::ColorScheme, 2);
  EXPECT_EQ(LoadColorScheme(drives_, bbs_.config(), user), zero);
}

TEST_F(HostLoad, OptionalFilesMissingOrShortGiveZeroRecords) {
  EXPECT_EQ(LoadHostTexts(drives_, bbs_.config()).pause, bbs_.texts().pause);
  EXPECT_EQ(LoadHostNode(drives_, bbs_.config(), 1), bbs_.node());
  EXPECT_EQ(LoadHostNode(drives_, bbs_.config(), 2), HostNodeRec(GenerationA()));

  Cut(Data("STRING.DAT"), HostStringsRec::kSize - 1);
  Cut(Data("NODE1.DAT"), GenerationA().node.size - 1);
  EXPECT_EQ(LoadHostTexts(drives_, bbs_.config()).pause, "");
  HostNodeRec node = LoadHostNode(drives_, bbs_.config(), 1);
  // MacroEText ends at byte 934, well inside the 947 bytes left, and still comes back empty: a
  // short record is dropped whole.
  EXPECT_EQ(node.Get(HostNodeRec::MacroEText), "");
  EXPECT_EQ(node.Get(HostNodeRec::MacroCText), "");

  std::filesystem::remove(Data("STRING.DAT"));
  EXPECT_EQ(LoadHostTexts(drives_, bbs_.config()).pause, "");
}

}  // namespace
}  // namespace ks
