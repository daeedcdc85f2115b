/*
 * Exercises the choice of a generation, the size checks, the caller check and field reads through
 * the layouts. Synthetic records are built in memory or written by BbsFixture into a temporary
 * directory, and the HostFilesCheck tests repeat for each generation they are instantiated with.
 * Tests on real host data read a tree below KOVASEND_SHARED_DIR and skip when their first file is
 * missing or empty. Many expectations compare a whole problem text, so rewording a message means
 * changing it here too.
 */
#include "common/host/host_generation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/host/file_base_rec.h"
#include "common/platform/file.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/host_generations.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

// Ends in a separator because file names are appended to it directly.
const std::string kRealTree = std::string(KOVASEND_SHARED_DIR) + "/host-data/rg125/RENEGADE/";

// A file that cannot be opened gives "", since the stream iterator is at its end at once; the
// real-data tests use that to decide whether to skip.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A RENEGADE.DAT of `size` bytes in the shape of `generation`.
std::string ConfigBytes(HostGeneration generation, const std::string& version = "1.25/DOS") {
  HostConfigRec config(ProfileOf(generation));
  // Both paths end in a separator because ChooseGeneration accepts no others.
  config.Set(HostConfigRec::DataPath, "C:\\BBS\\DATA\\");
  config.Set(HostConfigRec::MessageDir, "C:\\BBS\\MSGS\\");
  // Has no effect for A and B, whose layouts have no version text.
  config.Set(HostConfigRec::VersionText, version);
  return std::string(config.view());
}

// The length of the built record also serves as the file size, so this checks that each profile's
// record size agrees with the size table ChooseGeneration searches.
TEST(ChooseGeneration, SizeAndShapeTellTheGeneration) {
  struct Case {
    HostGeneration generation;
    const char* name;
  } cases[] = {{HostGeneration::kA, "A"},
               {HostGeneration::kB, "B"},
               {HostGeneration::kC2, "C2"},
               {HostGeneration::kC3, "C3"}};
  for (const Case& c : cases) {
    const std::string bytes = ConfigBytes(c.generation);
    const GenerationChoice choice = ChooseGeneration(bytes.size(), bytes);
    // An assertion rather than an expectation, because the next line dereferences the profile.
    ASSERT_NE(choice.profile, nullptr) << c.name << ": " << choice.problem;
    EXPECT_EQ(choice.profile->name, c.name);
  }
}

// The cases fail at successive steps: the size, then the paths, then the version. 9472 lies
// between the sizes of A and B and shows that only an exact size counts; the 9471 zeros get past
// the size but have path lengths of 0.
TEST(ChooseGeneration, RefusesWhatFitsNoGeneration) {
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {std::string(9472, '\0'),
       "RENEGADE.DAT is 9472 bytes, a size of no BBS release this door knows"},
      {std::string(11323, '\0'),  // the 1.10 release, never profiled on real files
       "RENEGADE.DAT is 11323 bytes, a size of no BBS release this door knows"},
      {std::string(9471, '\0'),
       "RENEGADE.DAT has the size of generation A but no data and message paths where that "
       "generation keeps them"},
      {ConfigBytes(HostGeneration::kC2, "07-12.8/Alpha"),
       "RENEGADE.DAT names the BBS version \"07-12.8/Alpha\", not a release this door knows"},
      {ConfigBytes(HostGeneration::kC3, ""),
       "RENEGADE.DAT names the BBS version \"\", not a release this door knows"},
  };
  for (const Case& c : cases) {
    const GenerationChoice choice = ChooseGeneration(c.bytes.size(), c.bytes);
    EXPECT_EQ(choice.profile, nullptr);
    EXPECT_EQ(choice.problem, c.problem);
  }
  // A later record's first byte is a question of at most 70 characters.
  std::string c2 = ConfigBytes(HostGeneration::kC2);
  // The lowest value refused. The rest of the record is valid, so nothing else can cause the
  // refusal.
  c2[0] = 71;
  EXPECT_EQ(ChooseGeneration(c2.size(), c2).problem,
            "RENEGADE.DAT has the size of generation C2 but not its record (byte 0 is 71)");
  // An A record padded to C2's size has no paths where C2 keeps them.
  std::string padded = ConfigBytes(HostGeneration::kA);
  // Byte 0 is 12, the length of A's data path, so the limit of 70 lets it through and the path
  // test has to refuse the record.
  padded.resize(11392, '\0');
  EXPECT_EQ(ChooseGeneration(padded.size(), padded).profile, nullptr);
}

TEST(ChooseGeneration, TheRealReleaseIsC2) {
  const std::string bytes = ReadAll(kRealTree + "RENEGADE.DAT");
  if (bytes.empty()) GTEST_SKIP() << "no host data in " << kRealTree;
  const GenerationChoice choice = ChooseGeneration(bytes.size(), bytes);
  ASSERT_NE(choice.profile, nullptr) << choice.problem;
  EXPECT_EQ(choice.profile->name, "C2");
  EXPECT_EQ(choice.version_text, "1.25/DOS");
  // Reads the paths back from a file the fixture did not write, so a wrong offset in the layout
  // cannot be hidden by writing and reading through the same table.
  const HostConfigRec config(*choice.profile, bytes);
  EXPECT_EQ(config.Get(HostConfigRec::DataPath), "C:\\RENEGADE\\DATA\\");
  EXPECT_EQ(config.Get(HostConfigRec::MessageDir), "C:\\RENEGADE\\MSGS\\");
}

TEST(RealRelease, RecordsReadThroughTheC2Layouts) {
  const std::string users = ReadAll(kRealTree + "DATA/USERS.DAT");
  if (users.empty()) GTEST_SKIP() << "no host data in " << kRealTree;
  const HostProfile& c2 = ProfileOf(HostGeneration::kC2);
  // User 1 is the sysop and record 0 comes first, so his record starts one record size into the
  // file. substr throws if the file is shorter than that.
  const HostUserRec sysop(c2, std::string_view(users).substr(c2.user.size));
  EXPECT_EQ(sysop.Get(HostUserRec::Name), "RENEGADE SYSOP");
  EXPECT_EQ(sysop.Get(HostUserRec::SecurityLevel), 255);
  EXPECT_EQ(sysop.Get(HostUserRec::LogonCount), 11);
  EXPECT_EQ(sysop.Get(HostUserRec::CurrentConference), '@');
  EXPECT_EQ(sysop.Get(HostUserRec::ConditionK), 1);
  EXPECT_EQ(sysop.Get(HostUserRec::Flags2), 0xE8);  // ANSI, novice, pause, hot keys
  EXPECT_EQ(sysop.Get(HostUserRec::Flags3), 0xF1);

  const std::string bases = ReadAll(kRealTree + "DATA/MBASES.DAT");
  const MsgBaseRec echo(c2, bases);
  EXPECT_EQ(echo.Get(MsgBaseRec::FileStem), "TESTM1");
  // 0x0AC0 has the bits 0800h, 0200h, 0080h and 0040h set. Which bit holds which flag depends on
  // the generation, so the HasFlag lines below test C2's bit table as well as the field's offset.
  EXPECT_EQ(echo.Get(MsgBaseRec::BaseFlags), 0x0AC0);
  EXPECT_TRUE(echo.HasFlag(MsgBaseRec::kHasNewPosts));
  EXPECT_TRUE(echo.HasFlag(MsgBaseRec::kAddOrigin));
  EXPECT_FALSE(echo.HasFlag(MsgBaseRec::kInternetArea));
  EXPECT_FALSE(echo.HasFlag(MsgBaseRec::kPrivateAllowed));
  EXPECT_EQ(std::string(ReadAll(kRealTree + "DATA/HISTORY.DAT")).size() % c2.history.size, 0u);
}

TEST(RealRelease, FileBaseReadsThroughTheC2Layout) {
  const std::string bases = ReadAll(kRealTree + "DATA/FBASES.DAT");
  if (bases.empty()) GTEST_SKIP() << "no host data in " << kRealTree;
  const HostProfile& c2 = ProfileOf(HostGeneration::kC2);
  // The file holds a single base, so its size must be that of one record; any other size stops the
  // test before fields are read from the wrong places.
  ASSERT_EQ(bases.size(), c2.file_base.size);
  const FileBaseRec base(c2, bases);
  EXPECT_EQ(base.Get(FileBaseRec::BaseTitle), "Test File Area #1");
  EXPECT_EQ(base.Get(FileBaseRec::ListingStem), "TESTFA1");
  EXPECT_EQ(base.Get(FileBaseRec::DownloadDir), "C:\\RENEGADE\\FA\\1\\");
  EXPECT_EQ(base.Get(FileBaseRec::UploadDir), "C:\\RENEGADE\\FA\\1\\");
  EXPECT_EQ(base.Get(FileBaseRec::BaseFlags), 0);
}

TEST(FileListRec, SizeAndDateAsEachGenerationStoresThem) {
  FileListRec a(ProfileOf(HostGeneration::kA));
  // Generation A splits the size: 2 blocks * 128 + 5 = 261. The block count is a 16-bit word, and
  // only its low byte, at 79, is set.
  a.data()[78] = 5;      // remainder
  a.data()[79] = 2;      // two 128-byte blocks
  a.data()[135] = 0x02;  // offline
  EXPECT_EQ(a.SizeInBytes(), 261);
  EXPECT_FALSE(a.Offered());
  FileListRec c(ProfileOf(HostGeneration::kC3));
  // Written at literal offsets instead of through the layout's names, so that SizeInBytes and
  // DateSeconds must find the values themselves. Writing through the layout would let a wrong
  // offset cancel itself out.
  c.Set(LongField{70}, 1234567);
  c.Set(LongField{113}, 86400);
  EXPECT_EQ(c.SizeInBytes(), 1234567);
  EXPECT_EQ(c.DateSeconds(), 86400);
  EXPECT_TRUE(c.Offered());
  FileListRec b(ProfileOf(HostGeneration::kB));
  // A year of four digits fills all ten characters of the field.
  b.Set(StrField{120, 10}, "12/31/1999");
  EXPECT_EQ(b.DateText(), "12/31/1999");
  EXPECT_EQ(b.size(), 148u);
}

// The size checks that run before any record is read: every file of
// DataPath but the node's, whose number DOOR.SYS gives later.
TEST(CheckHostFileSizesTest, RefusesFilesOfOtherRecordsBeforeAnyIsRead) {
  // Every case runs with kNoNodeFile and user 0, which explains two of the empty problems: the cut
  // NODE1.DAT is not looked at, and the 512 bytes of USERS.DAT fit B's record size while the count
  // of users is not tested. The 2248 bytes fail because they leave 681 over after one record of
  // 1567.
  struct Case {
    const char* what;
    HostGeneration generation;
    const char* file;  // in DataPath, replaced by `bytes`; null: as written
    size_t bytes;
    std::string problem;
  } cases[] = {
      {"the fixture's tree", HostGeneration::kA, nullptr, 0, ""},
      {"USERS.DAT of C records", HostGeneration::kA, "USERS.DAT", 4 * 562,
       "USERS.DAT is 2248 bytes, not a whole number of records of 1567 bytes as generation A "
       "keeps it"},
      {"USERS.DAT too short for the caller", HostGeneration::kB, "USERS.DAT", 512, ""},
      {"MEMAIL.DAT of an A record", HostGeneration::kC3, "MEMAIL.DAT", 272,
       "MEMAIL.DAT is 272 bytes, not a whole number of records of 413 bytes as generation C3 "
       "keeps it"},
      {"NODE1.DAT cut", HostGeneration::kC2, "NODE1.DAT", 1000, ""},
      {"HISTORY.DAT empty", HostGeneration::kC2, "HISTORY.DAT", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps a replaced file from reaching the next one.
    fixture::TempDir dir;
    BbsFixture bbs(dir.path(), fixture::PathStyle::kNative, c.generation);
    bbs.WriteAll();
    // Comes after WriteAll, which would otherwise put the fixture's own file back. The unnamed
    // stream closes at the end of its statement, so the bytes are in the file before the check
    // opens it.
    if (c.file != nullptr) {
      std::ofstream(bbs.NativeDir("data") + c.file, std::ios::binary | std::ios::trunc)
          << std::string(c.bytes, '\0');
    }
    EXPECT_EQ(CheckHostFileSizes(bbs.Drives(), bbs.config(), kNoNodeFile, 0), c.problem);
  }
}

// Gives each test its own directory and a complete tree of the generation under test, which the
// test then damages in one place at a time.
class HostFilesCheck : public ::testing::TestWithParam<HostGeneration> {
 protected:
  void SetUp() override { bbs_.WriteAll(); }
  // Checks as node 1 and the fixture's caller. The caller's record comes from the fixture's memory
  // and not from USERS.DAT, so a change made with Set counts at once, while a file replaced by
  // Write affects only the size checks.
  std::string Check(const std::string& door_sys_name = "Johnny Public") {
    return CheckHostFiles(bbs_.Drives(), bbs_.config(), bbs_.user(BbsFixture::kCaller),
                          {1, BbsFixture::kCaller, door_sys_name});
  }
  void Write(const std::string& name, const std::string& bytes) {
    // A failed assertion leaves only this helper; the test is marked as failed but goes on.
    ASSERT_EQ(platform::WriteWholeFile(platform::DriveMap(), bbs_.NativeDir("data") + name, bytes),
              0);
  }
  std::string Name() const { return std::string(bbs_.profile().name); }

  // Must be declared before bbs_, whose initializer uses its path; members are built in order of
  // declaration and destroyed in reverse.
  fixture::TempDir dir_;
  BbsFixture bbs_{dir_.path(), fixture::PathStyle::kDos, GetParam()};
};

TEST_P(HostFilesCheck, AFittingTreeAndItsCallerPass) {
  EXPECT_EQ(Check(), "");
  EXPECT_EQ(Check("john q public"), "");  // the real name, in any case
}

// Each file is put right, emptied or removed before the next is damaged. The check stops at its
// first problem, so a bad file left behind would hide the ones after it.
TEST_P(HostFilesCheck, EachFileThatDisagreesIsNamed) {
  const HostProfile& p = bbs_.profile();
  // Takes the size of the other kind of base record. 413 leaves 141 over 272, and 272 is less than
  // one record of 413, so neither passes for the other.
  const std::string other_base(p.base.size == 272 ? 413 : 272, '\0');
  Write("MBASES.DAT", other_base);
  EXPECT_EQ(Check(), "MBASES.DAT is " + std::to_string(other_base.size()) +
                         " bytes, not a whole number of records of " + std::to_string(p.base.size) +
                         " bytes as generation " + Name() + " keeps it");
  Write("MBASES.DAT", "");  // empty: no evidence either way
  EXPECT_EQ(Check(), "");

  // One byte too many is enough to break the whole number of records.
  Write("HISTORY.DAT", std::string(p.history.size + 1, '\0'));
  EXPECT_NE(Check().find("HISTORY.DAT is"), std::string::npos) << Check();
  Write("HISTORY.DAT", std::string(p.history.size, '\0'));

  // CONFRENC.DAT: one 1674-byte record in A and B, 53-byte records later.
  Write("CONFRENC.DAT", std::string(p.conferences == ConferenceForm::kKeyed ? 1674 : 106, '\0'));
  // 1674 bytes are 31 records of 53 with 31 bytes over, and 106 bytes are not the one record the
  // positional form demands.
  EXPECT_NE(Check().find("CONFRENC.DAT is"), std::string::npos) << Check();
  std::filesystem::remove(bbs_.NativeDir("data") + "CONFRENC.DAT");

  // Again a size of the other kind: 1014 leaves 66 over 948.
  Write("NODE1.DAT", std::string(p.node.size == 948 ? 1014 : 948, '\0'));
  EXPECT_NE(Check().find("NODE1.DAT is"), std::string::npos) << Check();
}

TEST_P(HostFilesCheck, TheCallersRecordMustBeTheCaller) {
  EXPECT_EQ(Check("Mary Smith"),
            "USERS.DAT record 2 names \"JOHNNY PUBLIC\", not the caller \"Mary Smith\" of DOOR.SYS "
            "(read as generation " +
                Name() + ")");
  EXPECT_NE(Check("").find("not the caller"), std::string::npos);
  // Changes only the record in memory. The name still matches, so the check gets as far as the
  // security level.
  bbs_.user(BbsFixture::kCaller).Set(HostUserRec::SecurityLevel, 0);
  EXPECT_EQ(Check(), "USERS.DAT record 2 has security level 0 (read as generation " + Name() + ")");
}

TEST_P(HostFilesCheck, UsersFileMustHoldTheCaller) {
  const size_t size = bbs_.profile().user.size;
  // Two records are numbers 0 and 1, so user 2 is the first one missing. Three records would hold
  // him, but the extra byte in the next write makes the size rule refuse the file before users are
  // counted.
  Write("USERS.DAT", std::string(2 * size, '\0'));
  EXPECT_EQ(Check(), "USERS.DAT holds 2 records of generation " + Name() + ", none for user 2");
  Write("USERS.DAT", std::string(3 * size + 1, '\0'));
  EXPECT_NE(Check().find("USERS.DAT is"), std::string::npos);
}

// TEST_P bodies run only through an instantiation, once for each value of the generator; the last
// argument names the runs.
INSTANTIATE_TEST_SUITE_P(Generations, HostFilesCheck, fixture::EveryGeneration(),
                         fixture::GenerationName());

}  // namespace
}  // namespace ks
