/*
 * Pins the SETUP.KS layout to literal byte offsets: first the array descriptors, then the archiver
 * and protocol tables, whose slots are written through the setters and compared with the raw
 * record.
 */
#include "common/doorfiles/setup_rec.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(SetupRecTest, ArrayEntriesLieAtTheirOffsets) {
  struct Case {
    size_t offset, expected;
  };
  const Case cases[] = {
      {SetupRec::ReaderFile(1).offset, 571},   {SetupRec::ReaderFile(5).offset, 867},
      {SetupRec::NetmailAcs(0).offset, 1319},  {SetupRec::NetmailAcs(9).offset, 1508},
      {SetupRec::LogCategory(6).offset, 1287}, {SetupRec::NetAddressPart(3).offset, 1315},
  };
  for (const Case& c : cases) EXPECT_EQ(c.offset, c.expected);
  // The last entries end where the next field begins.
  EXPECT_EQ(SetupRec::ReaderFile(5).offset + 74, SetupRec::MainExpertPrompt.offset);
  // NetmailAcs(9) starts at 1319 + 9 x 21 = 1508 and ends at 1529, where Reserved1529 begins.
  EXPECT_EQ(SetupRec::NetmailAcs(9).offset + 21, 1529u);
}

TEST(SetupRecTest, SlotsOneToTenFillTheTablesToTheEndOfTheRecord) {
  SetupRec setup;
  ArchiverRec archiver;
  archiver.Set(ArchiverRec::Key, 'Z');
  archiver.Set(ArchiverRec::SuccessCode, 9);
  ProtocolRec protocol;
  protocol.Set(ProtocolRec::Key, 'X');
  protocol.Set(ProtocolRec::ReceiveCommand, "rz");
  setup.SetArchiver(1, archiver);
  setup.SetProtocol(10, protocol);
  EXPECT_EQ(setup.view().substr(2675, 145), archiver.view());
  // Protocol slot 10 starts at 4125 + 9 x 145 = 5430, exactly one slot before the record's end.
  EXPECT_EQ(setup.view().substr(5575 - 145, 145), protocol.view());
  EXPECT_EQ(setup.data()[2675 + 140], 9);
  EXPECT_EQ(setup.data()[5575 - 145 + 89], 2);  // length of the receive command
  EXPECT_EQ(setup.Protocol(10).Get(ProtocolRec::ReceiveCommand), "rz");

  // Slots outside 1..10 read empty and write nothing.
  SetupRec before = setup;
  // Unchecked, archiver slot 0 would overwrite the bytes before its table, and protocol slot 11
  // would start at the record's end.
  setup.SetArchiver(0, archiver);
  setup.SetProtocol(11, protocol);
  EXPECT_EQ(setup, before);
  EXPECT_EQ(setup.Archiver(11), ArchiverRec());
}

}  // namespace
}  // namespace ks
