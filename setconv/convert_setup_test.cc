/*
 * Checks ConvertSetup byte by byte against offsets written out here. The first test fills an old
 * record from CopyTable, converts it, and accounts for each byte of the result as copied,
 * defaulted or zero. The others cover string lengths, the ten-slot limit and unused slots. Pattern
 * and FullString supply repeatable contents that depend on a seed, so a field copied from the
 * wrong place shows up as a mismatch.
 */
#include "setconv/convert_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

// Bytes that differ from field to field and from position to position.
std::string Pattern(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  // Unsigned arithmetic wraps, so the same seed gives the same bytes on each run.
  unsigned x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    // The remainder is 0 to 253, so the byte is 1 to 254 and never 0. A field that was not copied
    // therefore cannot pass for a match in the zero-filled record.
    c = static_cast<char>(1 + (x >> 16) % 254);
  }
  return bytes;
}

// A string field filled to its capacity with printable characters.
std::string FullString(size_t capacity, unsigned seed) {
  // The length byte comes first: capacity 64 gives 65 bytes in all.
  std::string text(1, static_cast<char>(capacity));
  // Yields codes 33 to 122, all printable. Seed 1 starts at 33 + 7 = 40, which is "(".
  for (size_t j = 0; j < capacity; ++j) text += static_cast<char>(33 + (seed * 7 + j) % 90);
  return text;
}

// One copied field: `length` raw bytes at `old_offset` of the old record must
// appear at `new_offset` of the new one.
struct Copy {
  size_t old_offset;
  size_t length;
  size_t new_offset;
  bool string;  // a string of length - 1
};

// The old offsets are plain numbers, not OldSetupRec constants, so a wrong offset in that struct
// fails the test instead of agreeing with itself. Gaps between rows, such as byte 1271, are old
// bytes that must be dropped.
std::vector<Copy> CopyTable() {
  using S = SetupRec;
  std::vector<Copy> table = {
      {0, 65, S::RenegadePath.offset, true},
      {65, 65, S::DoorPath.offset, true},
      {65, 65, S::MenuPath.offset, true},
      {130, 65, S::TempPath.offset, true},
      {195, 65, S::LogFile.offset, true},
      {260, 65, S::LocalUploadPath.offset, true},
      {325, 65, S::LocalDownloadPath.offset, true},
      {390, 65, 1532, true},
      {455, 2, 1597, false},
      {457, 51, 1599, true},
      {508, 1, 1650, false},
      {509, 65, S::ScanPath.offset, true},
      {651, 370, S::ReaderFilesBlock.offset, false},
      {1021, 51, S::NewFilesList.offset, true},
      {1072, 80, S::MainExpertPrompt.offset, true},
      {1152, 80, S::ConfigExpertPrompt.offset, true},
      {1232, 30, S::TearLine.offset, true},
      {1262, 9, S::PacketId.offset, true},
      {1272, 21, S::ForwardAcs.offset, true},
      {1293, 1, S::InactivityMinutes.offset, false},
      {1294, 1, S::ForcePrivateMail.offset, false},
      {1295, 1, S::ForcePrivateNetmail.offset, false},
      {1296, 21, S::ForcedAreaExemptAcs.offset, true},
      {1317, 1, S::EmailNameMode.offset, false},
      {1318, 1, S::NetmailNameMode.offset, false},
      {1319, 21, S::FileRequestAcs.offset, true},
      {1340, 2, 1529, false},
      {1342, 1, S::ExtDescLines.offset, false},
      {1462, 7, S::LogCategories.offset, false},
      {1469, 1, S::TimeoutAction.offset, false},
      {1470, 1, S::DeleteLocalReplies.offset, false},
      {1471, 1, S::NewUserProtocol.offset, false},
      {1472, 1, S::NewUserArchiver.offset, false},
      {1473, 1, S::SwapMode.offset, false},
      {1475, 1, S::MaxFileRequests.offset, false},
      {1476, 1, S::MaxPasswordTries.offset, false},
      {1477, 4, S::MaxPacketMessages.offset, false},
      {1485, 4, S::MaxAreaMessages.offset, false},
      {1493, 2, S::MaxDupes.offset, false},
      {1495, 1, S::AllowHangup.offset, false},
      {1497, 2, S::PublicPostCredit.offset, false},
      {1499, 2, S::EmailCredit.offset, false},
      {1512, 21, 1288, true},
      {1533, 8, S::NetAddress.offset, false},
      {1541, 2, S::NetmailDefaultAttrs.offset, false},
      {1866, 21, S::ReadAnyPrivateAcs.offset, true},
      {1887, 21, S::QwkAcs.offset, true},
  };
  // Entry k starts at 1635 + 21 * k, so the last one is at 1824.
  for (int k = 0; k < 10; ++k)
    table.push_back({1635 + 21 * static_cast<size_t>(k), 21, S::NetmailAcs(k).offset, true});
  return table;
}

TEST(SetconvConvertTest, EveryOldFieldLandsInItsNewFieldAndNothingElseIsSet) {
  std::vector<Copy> table = CopyTable();
  // Unread bytes of the old record hold garbage that must not travel.
  std::string old_bytes(OldSetupRec::kSize, '\xEE');
  for (size_t i = 0; i < table.size(); ++i) {
    const Copy& c = table[i];
    std::string value = c.string ? FullString(c.length - 1, static_cast<unsigned>(i))
                                 : Pattern(c.length, static_cast<unsigned>(i));
    // Offset 65 is listed twice, for DoorPath and MenuPath, and the second value overwrites the
    // first. That is harmless because the comparison below reads old_bytes once it is complete.
    old_bytes.replace(c.old_offset, c.length, value);
  }
  // Without archivers and protocols all slots must stay zero, which the last loop checks too.
  SetupRec setup = ConvertSetup(OldSetupRec(old_bytes), {}, {});
  ASSERT_EQ(setup.size(), 5575u);

  // One flag per byte of the new record, true where a value is expected.
  std::vector<bool> set(SetupRec::kSize, false);
  auto mark = [&](size_t offset, size_t length) {
    for (size_t b = offset; b < offset + length; ++b) set[b] = true;
  };
  for (const Copy& c : table) {
    SCOPED_TRACE("old offset " + std::to_string(c.old_offset));
    // A raw comparison works for strings only because they are filled to capacity. Behind a
    // shorter one the old record would hold 0xEE and the new one zeros.
    EXPECT_EQ(setup.view().substr(c.new_offset, c.length),
              std::string_view(old_bytes).substr(c.old_offset, c.length));
    mark(c.new_offset, c.length);
  }

  const std::string prompt = "|07Your selection, %FN: |15";
  EXPECT_EQ(setup.Get(SetupRec::MenuPath), setup.Get(SetupRec::DoorPath));
  EXPECT_EQ(setup.Get(SetupRec::AreaConfigMode), 1);
  EXPECT_EQ(setup.Get(SetupRec::MainPrompt), prompt);
  EXPECT_EQ(setup.Get(SetupRec::ConfigPrompt), prompt);
  EXPECT_EQ(setup.Get(SetupRec::EmailAnyNameAcs), "s255");
  EXPECT_EQ(setup.Get(SetupRec::NetmailAnyNameAcs), "s255");
  mark(SetupRec::AreaConfigMode.offset, 1);
  // Covers the length byte and the 27 characters, 28 bytes in all; the rest of the field must be
  // zero.
  mark(SetupRec::MainPrompt.offset, 1 + prompt.size());
  mark(SetupRec::ConfigPrompt.offset, 1 + prompt.size());
  mark(SetupRec::EmailAnyNameAcs.offset, 1 + 4);
  mark(SetupRec::NetmailAnyNameAcs.offset, 1 + 4);

  // Catches garbage that travelled and any field set without a row in the table.
  for (size_t b = 0; b < SetupRec::kSize; ++b) {
    if (!set[b]) {
      EXPECT_EQ(setup.data()[b], 0) << "byte " << b;
    }
  }
}

TEST(SetconvConvertTest, StringsTravelByValueCutToTheirField) {
  struct Case {
    uint8_t length_byte;
    std::string expected;
  };
  // The replacement is five characters for five, so the text still fills its 50-character field.
  const std::string fifty = Pattern(50, 9).replace(0, 5, "C:\\NF");
  const Case cases[] = {
      {255, fifty},             // a length byte beyond the field keeps its 50
      {51, fifty},              // the same one past the end
      {3, fifty.substr(0, 3)},  // bytes after the length do not travel
      {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.length_byte));
    std::string old_bytes(OldSetupRec::kSize, '\xEE');
    // The length byte is at 1021 and the text starts at 1022, whatever the length byte claims.
    old_bytes[1021] = static_cast<char>(c.length_byte);
    old_bytes.replace(1022, 50, fifty);
    SetupRec setup = ConvertSetup(OldSetupRec(old_bytes), {}, {});
    EXPECT_EQ(setup.Get(SetupRec::NewFilesList), c.expected);
    // The whole field as it should look: for length 3 that is the byte 3, three characters and 47
    // zeros.
    std::string raw(51, '\0');
    raw[0] = static_cast<char>(c.expected.size());
    raw.replace(1, c.expected.size(), c.expected);
    EXPECT_EQ(setup.view().substr(520, 51), raw);
  }
}

TEST(SetconvConvertTest, RecordIBecomesSlotIPlusOneAndOnlyTenAreTaken) {
  std::vector<ArchiverRec> archivers;
  std::vector<ProtocolRec> protocols;
  std::string first_ten_archivers, first_ten_protocols;
  // Two records more than there are slots; the separate seed ranges keep archivers and protocols
  // from being mistaken for each other.
  for (unsigned i = 0; i < 12; ++i) {
    archivers.emplace_back(Pattern(145, 100 + i));
    protocols.emplace_back(Pattern(145, 200 + i));
    if (i < 10) {
      first_ten_archivers += archivers.back().view();
      first_ten_protocols += protocols.back().view();
    }
  }
  SetupRec setup = ConvertSetup(OldSetupRec(), archivers, protocols);
  EXPECT_EQ(setup.Archiver(1), archivers[0]);
  EXPECT_EQ(setup.Protocol(10), protocols[9]);
  // The slots lie back to back: ten archivers fill 2675 to 4124, and ten protocols run from 4125
  // to the record's end at 5575.
  EXPECT_EQ(setup.view().substr(2675, 1450), first_ten_archivers);
  EXPECT_EQ(setup.view().substr(4125, 1450), first_ten_protocols);
  EXPECT_EQ(setup.size(), 5575u);
}

TEST(SetconvConvertTest, SlotsWithoutARecordStayEmpty) {
  SetupRec setup =
      ConvertSetup(OldSetupRec(), {ArchiverRec(Pattern(145, 1))}, {ProtocolRec(Pattern(145, 2))});
  EXPECT_EQ(setup.Archiver(1).view(), Pattern(145, 1));
  EXPECT_EQ(setup.Protocol(1).view(), Pattern(145, 2));
  // Slot 2 starts at 2675 + 145 = 2820, and the nine slots from there take 1305 bytes.
  EXPECT_EQ(setup.view().substr(2675 + 145, 9 * 145), std::string(9 * 145, '\0'));
  EXPECT_EQ(setup.view().substr(4125 + 145, 9 * 145), std::string(9 * 145, '\0'));
}

}  // namespace
}  // namespace ks
