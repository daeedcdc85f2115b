/*
 * Pins the byte layout of the base and header records: fields are set by name and then looked up
 * as raw bytes, so a field that moves or changes its byte order fails here even if setting and
 * getting still agree. Further tests check that replacing one party leaves the other bytes alone,
 * and where the line between new and read messages runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"

namespace ks {
namespace {

uint8_t Byte(const Record& record, size_t offset) { return record.data()[offset]; }

TEST(MsgBaseRec, FieldsLieAtTheHostsOffsets) {
  MsgBaseRec base{GenerationA()};
  base.Set(MsgBaseRec::FileStem, "GENERAL");
  base.Set(MsgBaseRec::BaseFlags, 0x0C02);
  base.Set(MsgBaseRec::BaseKind, -2);
  base.Set(MsgBaseRec::AddressIndex, 7);
  base.Set(MsgBaseRec::BaseNumber, 0x1234);
  // A string field is a length byte and then its characters, so the seven letters take 8 bytes
  // from offset 41.
  EXPECT_EQ(base.view().substr(41, 8), std::string("\x07GENERAL"));
  // Numbers lie low byte first: 0x0C02 puts 0x02 at 199 and 0x0C at 200.
  EXPECT_EQ(Byte(base, 199), 0x02);
  EXPECT_EQ(Byte(base, 200), 0x0C);
  // -2 in 16 bits is 0xFFFE, hence 0xFE before 0xFF.
  EXPECT_EQ(Byte(base, 201), 0xFE);
  EXPECT_EQ(Byte(base, 202), 0xFF);
  EXPECT_EQ(Byte(base, 258), 7);
  EXPECT_EQ(Byte(base, 259), 0x34);
  EXPECT_EQ(Byte(base, 260), 0x12);
  EXPECT_TRUE(base.IsNetworked());
  EXPECT_TRUE(base.HasFlag(MsgBaseRec::kAddOrigin));
  EXPECT_FALSE(base.HasFlag(MsgBaseRec::kForcedScan));
}

TEST(MsgHeaderRec, PartiesAndFieldsLieAtTheHostsOffsets) {
  MsgHeaderRec header;
  header.Set(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName), "ALL");
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::Point), 9);
  header.Set(MsgHeaderRec::TextStart, 0x01020304);
  header.Set(MsgHeaderRec::TextLength, 0xBEEF);
  header.Set(MsgHeaderRec::StatusBits, MsgHeaderRec::kPrivate);
  header.Set(MsgHeaderRec::NetFlags, 0x0801);
  // The literal is in two pieces because a hex escape takes every hex digit after it, and the "A"
  // of "ALL" is one.
  EXPECT_EQ(header.view().substr(125, 4),
            "\x03"
            "ALL");
  EXPECT_EQ(Byte(header, 120), 9);
  // The four bytes of TextStart and the two of TextLength adjoin, each low byte first, so one
  // comparison covers both.
  EXPECT_EQ(header.view().substr(244, 6), "\x04\x03\x02\x01\xEF\xBE");
  EXPECT_EQ(Byte(header, 257), 0x40);
  EXPECT_EQ(Byte(header, 322), 0x01);
  EXPECT_EQ(Byte(header, 323), 0x08);
  EXPECT_EQ(header.Recipient().Get(MsgPartyRec::ShownName), "ALL");
  EXPECT_EQ(header.Sender().Get(MsgPartyRec::Point), 9);
}

TEST(MsgHeaderRec, ReplacingAPartyKeepsTheRestOfTheHeader) {
  MsgHeaderRec header;
  // Written as raw bytes, so the checks below notice if setting the subject or the sender rewrites
  // more than its own field.
  header.data()[250] = 0x11;  // the reply link, not the door's
  header.data()[321] = 0x22;
  header.Set(MsgHeaderRec::Subject, "Re: lunch");
  // The sender is edited in a record of its own and reaches the header through SetSender, which
  // puts the whole party back.
  MsgPartyRec sender = header.Sender();
  sender.Set(MsgPartyRec::ShownName, "Johnny Public");
  header.SetSender(sender);
  EXPECT_EQ(header.Get(MsgHeaderRec::InSender(MsgPartyRec::ShownName)), "Johnny Public");
  EXPECT_EQ(Byte(header, 250), 0x11);
  EXPECT_EQ(Byte(header, 321), 0x22);
  EXPECT_EQ(header.Get(MsgHeaderRec::Subject), "Re: lunch");
}

TEST(IsNewMessage, OnlyLaterThanTheLastReadPointerIsNew) {
  struct Case {
    int32_t posted_at;
    int32_t last_read;
    bool is_new;
  };
  // The last case rules out comparing by subtraction: INT32_MAX - INT32_MIN wraps to -1 in 32 bits
  // and would make the newest message look old.
  const Case cases[] = {
      {1000, 1000, false},  // exactly at the pointer
      {1001, 1000, true},    {999, 1000, false},
      {0, -1, true},  // signed: a pointer below zero
      {INT32_MIN, 0, false}, {INT32_MAX, INT32_MIN, true},
  };
  for (const Case& c : cases) {
    MsgHeaderRec header;
    header.Set(MsgHeaderRec::PostedAt, c.posted_at);
    EXPECT_EQ(IsNewMessage(header, c.last_read), c.is_new) << c.posted_at << " " << c.last_read;
  }
}

}  // namespace
}  // namespace ks
