#include "common/host/host_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/util/failure.h"
#include "tests/fixture/bbs_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::BbsFixture;

UserIndexRec Entry(const char* name, int16_t user, uint8_t deleted) {
  UserIndexRec entry;
  entry.Set(UserIndexRec::Name, name);
  entry.Set(UserIndexRec::UserNumber, user);
  entry.Set(UserIndexRec::Deleted, deleted);
  return entry;
}

TEST(HostLookup, UserByNameSkipsDeletedEntriesAndComparesExactly) {
  fixture::TempDir dir;
  BbsFixture bbs(dir.path());
  // A deleted entry for Mary ahead of her live one, and one whose byte 44 is
  // some other non-zero value.
  auto& index = bbs.user_index();
  index.insert(index.begin(), Entry("MARY SMITH", 9, 1));
  index.insert(index.begin(), Entry("JOHNNY PUBLIC", 8, 0xFF));
  // Entries naming records USERS.DAT does not hold (it has 0 to 3): a stale
  // index after users were deleted. A live entry of the name after them
  // still counts.
  index.insert(index.begin(), Entry("SAM SYSOP", 4, 0));
  index.push_back(Entry("LONG GONE", 4, 0));
  index.push_back(Entry("NEGATIVE", -3, 0));
  index.push_back(Entry("RECORD ZERO", 0, 0));
  bbs.WriteAll();
  // A partial record at the end of the index is not an entry.
  std::ofstream(bbs.NativeDir("data") + "USERS.IDX", std::ios::app) << "\x07NOBODY";

  struct Case {
    const char* name;
    int user;
  } cases[] = {
      {"SYSOP", 1},
      {"sysop", 1},
      {"Sam Sysop", 1},
      {"SYSOP ", -1},
      {" SYSOP", -1},
      {"john q public", 2},
      {"Johnny Public", 2},
      {"Mary Smith", 3},
      {"Gone Away", -1},
      {"NOBODY", -1},
      {"", -1},
      {"Long Gone", -1},
      {"NEGATIVE", -1},
      {"Record Zero", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupUserByName(bbs.Drives(), bbs.config(), c.name), c.user) << '"' << c.name << '"';
  }
}

TEST(HostLookup, MissingIndexIsUnrecoverable) {
  fixture::TempDir dir;
  BbsFixture bbs(dir.path());
  bbs.WriteAll();
  std::filesystem::remove(bbs.NativeDir("data") + "USERS.IDX");
  try {
    LookupUserByName(bbs.Drives(), bbs.config(), "SYSOP");
    ADD_FAILURE() << "no failure raised";
  } catch (const DosFailure& failure) {
    EXPECT_EQ(failure.number(), 2);
  }
}

TEST(HostLookup, AkaForZoneTakesTheLowestEntryWithTheZone) {
  HostConfigRec config{GenerationA()};
  config.Set(HostConfigRec::NetAddress(0, 0), 1);
  config.Set(HostConfigRec::NetAddress(3, 0), 2);
  config.Set(HostConfigRec::NetAddress(3, 1), 250);
  config.Set(HostConfigRec::NetAddress(5, 0), 2);
  config.Set(HostConfigRec::NetAddress(19, 0), 7);
  EXPECT_EQ(AkaForZone(config, 2), 3);
  EXPECT_EQ(AkaForZone(config, 7), 19);
  EXPECT_EQ(AkaForZone(config, 1), 0);
  EXPECT_EQ(AkaForZone(config, 99), 0);
  // Entry 0 lies at 6448, four words per entry.
  EXPECT_EQ(config.data()[6448 + 8 * 3], 2);
  EXPECT_EQ(config.data()[6448 + 8 * 3 + 2], 250);
}

}  // namespace
}  // namespace ks
