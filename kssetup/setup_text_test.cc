/*
 * Checks the field table, the text form of a record and the commands built on them. Random records
 * with fixed seeds stand for setups with odd bytes, and tables of cases go through accepted and
 * refused values. The last group works on a real file in a temporary directory and compares its
 * bytes before and after a command.
 */
#include "kssetup/setup_text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "common/doorfiles/setup_file.h"
#include "common/platform/directory.h"
#include "common/platform/file.h"
#include "kssetup/setup_commands.h"
#include "kssetup/setup_fields.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

// Gives the bytes a field takes up in the record, which for strings differs from its width: the
// length byte in front makes a string of 20 occupy 21.
size_t BytesOf(const SetupField& field) {
  switch (field.kind) {
    case SetupFieldKind::kText:
    case SetupFieldKind::kDirectory:
    case SetupFieldKind::kAccess:
      return field.width + 1;
    case SetupFieldKind::kKey:
    case SetupFieldKind::kByte:
      return 1;
    case SetupFieldKind::kInteger:
    case SetupFieldKind::kWord:
      return 2;
    case SetupFieldKind::kLong:
      return 4;
    case SetupFieldKind::kRaw:
      return field.width;
  }
  return 0;
}

// Each field must start where the one before it ended. A gap would be bytes that the text form
// loses, and an overlap would let setting one field alter another. The final comparison catches a
// table that stops short of the record's end.
TEST(SetupFields, CoverTheRecordInOrderWithoutGapsOrOverlaps) {
  size_t next = 0;
  for (const SetupField& field : SetupFields()) {
    EXPECT_EQ(field.offset, next) << field.name;
    next = field.offset + BytesOf(field);
  }
  EXPECT_EQ(next, SetupRec::kSize);
}

// Makes a record of arbitrary bytes that is the same on every run for a given seed, then adjusts
// the fields whose values SetSetupValue would refuse. That matters when the text is applied to a
// fresh record, where nothing matches yet and the values have to pass the checks.
SetupRec RandomRecord(unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(SetupRec::kSize, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  SetupRec setup(bytes);
  // Directories end in a separator in any setup the door can use.
  for (const SetupField& field : SetupFields()) {
    if (field.kind != SetupFieldKind::kDirectory) continue;
    // Cuts the string to one below its width so that the separator still fits: with a width of 64,
    // at most 63 characters are kept and the backslash makes 64.
    const StrField dir{field.offset, field.width};
    setup.Set(dir, setup.Get(dir).substr(0, field.width - 1) + "\\");
  }
  // These numbers have a tighter bound than their type. A random 237 would be shown as 237 but
  // refused by a fresh record; the remainder turns it into 7.
  setup.Set(SetupRec::NewUserProtocol, setup.Get(SetupRec::NewUserProtocol) % 10);
  setup.Set(SetupRec::NewUserArchiver, setup.Get(SetupRec::NewUserArchiver) % 10);
  setup.Set(SetupRec::ExtDescLines, setup.Get(SetupRec::ExtDescLines) % 10);
  return setup;
}

// Any record, however odd its bytes (length bytes past the capacity, text
// behind the length, control bytes), is left byte for byte as it was by
// applying its own text; and its text alone rebuilds every field.
TEST(SetupText, ShowThenApplyRoundTrips) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SetupRec record = RandomRecord(seed);
    const std::string text = ShowSetupText(record);
    std::vector<std::string> problems;
    const auto assignments = ParseSetupText(text, &problems);
    ASSERT_TRUE(problems.empty());
    SetupRec same = record;
    ASSERT_TRUE(ApplyAssignments(&same, assignments).empty());
    // Compares bytes, not text: ApplyAssignments must have skipped every field, since storing one
    // again could disturb bytes that the text does not show.
    EXPECT_EQ(same.view(), record.view()) << seed;
    SetupRec fresh;
    const auto fresh_problems = ApplyAssignments(&fresh, assignments);
    ASSERT_TRUE(fresh_problems.empty()) << fresh_problems.front();
    // Only the texts can be compared here, because bytes that never show in the text cannot be
    // rebuilt from it.
    EXPECT_EQ(ShowSetupText(fresh), text) << seed;
  }
}

// Applies one value to a blank record and expects the same text back, which exercises the reader
// and the printer together. Several numbers sit at the edge of their type, such as -32768 and
// 65535, and "mainprompt" relies on names matching in any case. The raw field shows that hex
// digits are read in either case but printed in capitals.
TEST(SetupText, SetsEveryKindOfField) {
  struct Case {
    const char* name;
    const char* value;
    const char* shown;  // null: as given
  };
  const Case cases[] = {
      {"MenuPath", "\"/srv/ks/menus/\"", nullptr},
      {"mainprompt", "\"|07Pick \\\"one\\\" \\x01\\\\\"", "\"|07Pick \\\"one\\\" \\x01\\\\\""},
      {"PacketId", "\"BBS12345\"", nullptr},
      {"QwkAcs", "\"s20fA|d255\"", nullptr},
      {"Archiver.3.Key", "\"R\"", nullptr},
      {"Archiver.3.Key", "\"\"", nullptr},
      {"Protocol.10.Receive", "\"rz -E\"", nullptr},
      {"InactivityMinutes", "255", nullptr},
      {"PublicPostCredit", "-32768", nullptr},
      {"NetAddress.Net", "65535", nullptr},
      {"MaxPacketMessages", "2147483647", nullptr},
      {"MaxAreaMessages", "-1", nullptr},
      {"ExtDescLines", "9", nullptr},
      {"Reserved1267", "hex:0102FEff", "hex:0102FEFF"},
  };
  for (const Case& c : cases) {
    SetupRec setup;
    const auto problems = ApplyAssignments(&setup, {{c.name, c.value}});
    ASSERT_TRUE(problems.empty()) << c.name << ": " << problems.front();
    // The lookup cannot give null here, since ApplyAssignments has just accepted the same name.
    EXPECT_EQ(ShowSetupValue(setup, *FindSetupField(c.name)), c.shown ? c.shown : c.value)
        << c.name;
  }
  SetupRec setup;
  // Reads the results through the record's own accessors, which ties the field names to the right
  // places. A table with two names swapped would still pass the round trip above. NetmailAcs.9 and
  // LogCategory.6 are the last of their rows, where a wrong index would show.
  ASSERT_TRUE(ApplyAssignments(&setup, {{"MaxDupes", "1000"},
                                        {"Archiver.2.Unpack", "\"unzip %F\""},
                                        {"NetmailAcs.9", "\"s100\""},
                                        {"LogCategory.6", "1"}})
                  .empty());
  EXPECT_EQ(setup.Get(SetupRec::MaxDupes), 1000);
  EXPECT_EQ(setup.Archiver(2).Get(ArchiverRec::UnpackCommand), "unzip %F");
  EXPECT_EQ(setup.Get(SetupRec::NetmailAcs(9)), "s100");
  EXPECT_EQ(setup.Get(SetupRec::LogCategory(6)), 1);
}

TEST(SetupText, RefusesWhatDoesNotFitAndChangesNothing) {
  struct Case {
    const char* name;
    const char* value;
    const char* problem;
  };
  // The values must differ from what the record already shows, or ApplyAssignments would skip them
  // unchecked. ExtDescLines and NewUserArchiver can be given 10 because RandomRecord keeps both
  // below that. The doubled space in one AllowHangup message is the empty value between two
  // blanks.
  const Case cases[] = {
      {"Nonsense", "1", "Nonsense: no such field"},
      {"PacketId", "\"NINECHARS\"", "PacketId: 9 characters does not fit: at most 8"},
      {"MainPrompt", "unquoted", "MainPrompt: unquoted is not a quoted text"},
      {"MainPrompt", "\"bad \\q\"", "is not a quoted text"},
      {"InactivityMinutes", "256", "InactivityMinutes: 256 does not fit: a number from 0 to 255"},
      {"MaxDupes", "40000", "MaxDupes: 40000 does not fit: a number from -32768 to 32767"},
      {"NetAddress.Zone", "-1", "a number from 0 to 65535"},
      {"MaxPacketMessages", "2147483648", "a number from -2147483648 to 2147483647"},
      {"ExtDescLines", "10", "ExtDescLines: 10 does not fit: a number from 0 to 9"},
      {"NewUserArchiver", "10", "a number from 0 to 9"},
      {"AllowHangup", "yes", "AllowHangup: yes does not fit"},
      {"AllowHangup", "", "AllowHangup:  does not fit"},
      {"ScanPath", "\"/srv/scan\"", "ScanPath: \"/srv/scan\" does not end in"},
      {"Archiver.1.Key", "\"ZZ\"", "Archiver.1.Key: 2 characters does not fit: at most 1"},
      {"Reserved1275", "hex:00", "Reserved1275: hex:00 does not fit: hex: and 8 hex digits"},
  };
  for (const Case& c : cases) {
    SetupRec setup = RandomRecord(7);
    const SetupRec before = setup;
    // A good assignment before the bad one is not made either.
    const auto problems = ApplyAssignments(&setup, {{"MaxDupes", "5"}, {c.name, c.value, 4}});
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_EQ(problems[0].rfind("line 4: ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_EQ(setup.view(), before.view()) << c.name;
  }
}

TEST(SetupText, ReadsPartsOfATextAndNamesBadLines) {
  std::vector<std::string> problems;
  const auto assignments =
      ParseSetupText("# kept as text\n\n  MaxDupes =  300 \r\nno equals here\n = 4\n", &problems);
  ASSERT_EQ(assignments.size(), 1u);
  EXPECT_EQ(assignments[0].name, "MaxDupes");
  EXPECT_EQ(assignments[0].value, "300");
  EXPECT_EQ(assignments[0].line, 3);
  EXPECT_EQ(problems, (std::vector<std::string>{"line 4: not of the form Name = value",
                                                "line 5: not of the form Name = value"}));
}

// file_ is built from dir_.path(), so dir_ must be declared first. bytes_ keeps the file's
// starting contents for the comparisons.
class SetupCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SetupRec setup = RandomRecord(3);
    // A known starting value, so the values of MaxDupes used in the tests are real changes.
    setup.Set(SetupRec::MaxDupes, 10);
    bytes_ = std::string(setup.view());
    ASSERT_EQ(platform::WriteWholeFile(drives_, file_, bytes_), 0);
  }
  std::string Bytes() const {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, file_, &contents), 0);
    return contents;
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  std::string file_ = dir_.path() + "SETUP.KS";
  std::string bytes_;
};

TEST_F(SetupCommands, SetChangesTheFileOrRefusesAndLeavesIt) {
  std::ostringstream err;
  EXPECT_EQ(SetCommand(drives_, file_, {"MaxDupes=1000", "TearLine=\"My BBS\""}, err), 0);
  SetupRec setup;
  ASSERT_EQ(LoadSetup(drives_, file_, &setup), 0);
  EXPECT_EQ(setup.Get(SetupRec::MaxDupes), 1000);
  EXPECT_EQ(setup.Get(SetupRec::TearLine), "My BBS");
  const std::string after_set = Bytes();
  // Both fields set above lie beyond this stretch, so it must be unchanged, odd random bytes
  // included.
  EXPECT_TRUE(after_set.substr(0, 1101) == bytes_.substr(0, 1101));

  std::ostringstream refused;
  // The first assignment is valid by itself, but the 30 characters of the second exceed the limit
  // of 29, so neither may reach the file.
  EXPECT_EQ(SetCommand(drives_, file_, {"MaxDupes=7", "TearLine=\"" + std::string(30, 'x') + "\""},
                       refused),
            1);
  // The message has no "line" prefix because command-line arguments carry line number 0.
  EXPECT_EQ(refused.str(),
            "TearLine: 30 characters does not fit: at most 29\n" + file_ + " is unchanged.\n");
  EXPECT_EQ(Bytes(), after_set);
  EXPECT_FALSE(platform::RegularFileExists(drives_, file_ + ".NEW"));
  std::ostringstream malformed;
  // An argument without "=" is refused before any field is looked up.
  EXPECT_EQ(SetCommand(drives_, file_, {"MaxDupes"}, malformed), 1);
  EXPECT_EQ(Bytes(), after_set);
}

// Takes the round trip through the commands and the file, where a change of one byte would show.
// The text with a bad second line must then leave the file alone although its first line is valid.
TEST_F(SetupCommands, ShowThenApplyLeavesTheFileByteForByte) {
  std::ostringstream shown;
  std::ostringstream err;
  ASSERT_EQ(ShowCommand(drives_, file_, shown, err), 0);
  EXPECT_EQ(ApplyCommand(drives_, file_, shown.str(), err), 0);
  EXPECT_EQ(Bytes(), bytes_);
  EXPECT_EQ(ApplyCommand(drives_, file_, "MaxDupes = 99\nBogus = 1\n", err), 1);
  EXPECT_NE(err.str().find("line 2: Bogus: no such field"), std::string::npos) << err.str();
  EXPECT_EQ(Bytes(), bytes_);
  std::ostringstream missing;
  // A file that cannot be read gives 2, which sets it apart from the 1 for refused input.
  EXPECT_EQ(ShowCommand(drives_, dir_.path() + "NONE.KS", shown, missing), 2);
}

}  // namespace
}  // namespace ks
