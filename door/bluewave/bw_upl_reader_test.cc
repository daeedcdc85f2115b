/*
 * Builds reply lists in memory with the fixture functions, reads them back through UplReader and
 * compares the check, the count and the fields. The first two tests settle which lists are refused
 * or hold no reply, the third follows one full record, and the last tries PlainTextFileName on
 * names alone.
 */
#include "door/bluewave/bw_upl_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "door/bluewave/bw_upl_rec.h"
#include "tests/fixture/bw_reply_packet.h"

namespace ks {
namespace {

using fixture::BwTestReply;

TEST(UplReaderTest, RecordLengthsOutsideWhatTheDoorReadsRefuseTheList) {
  struct Case {
    uint16_t record_length;
    UplCheck check;
  };
  // The lengths sit on both sides of each limit, 197 and 198, 320 and 321, with the extremes of
  // the 16-bit field around them.
  for (const Case& c :
       {Case{0, UplCheck::kRecordTooShort}, Case{197, UplCheck::kRecordTooShort},
        Case{198, UplCheck::kReplies}, Case{320, UplCheck::kReplies},
        Case{321, UplCheck::kRecordTooLong}, Case{65535, UplCheck::kRecordTooLong}}) {
    SCOPED_TRACE(c.record_length);
    // Two records of the declared length (where that is sane) behind it.
    std::string file = fixture::UplHeader("BWAVE", c.record_length);
    // The clamp leaves 198 and 320 as they are, so both hold exactly two records. For 0 it still
    // adds 2 bytes, without which the file would count as header only and the length would not be
    // checked.
    file += std::string(2 * std::clamp<size_t>(c.record_length, 1, 400), 'x');
    QwkReplyBytes source(file);
    UplReader reader(source);
    EXPECT_EQ(reader.check(), c.check);
    EXPECT_EQ(reader.ReplyCount(), c.check == UplCheck::kReplies ? 2u : 0u);
  }
}

TEST(UplReaderTest, HeaderPastTheEndOrAloneHoldsNothing) {
  // The header declares its end past the file's.
  std::string file = fixture::UplHeader("BWAVE", 256, 4000) + std::string(300, '\0');
  // The record length of 256 is within the limits, so the header length alone causes the refusal:
  // 4000 against a file of 556 bytes.
  QwkReplyBytes past(file);
  EXPECT_EQ(UplReader(past).check(), UplCheck::kPastEnd);
  // Exactly the header, and a truncated header.
  for (size_t size : {256u, 100u, 0u}) {
    const std::string cut = fixture::UplHeader().substr(0, size);
    QwkReplyBytes source(cut);
    UplReader reader(source);
    EXPECT_EQ(reader.check(), UplCheck::kHeaderOnly) << size;
    EXPECT_EQ(reader.ReplyCount(), 0u);
  }
  // Longer than the header, without a whole record: the banner's case.
  std::string partial = fixture::UplHeader() + std::string(100, 'y');
  // 100 bytes are fewer than the shortest accepted record, so the count divides down to 0 while
  // the check stays kReplies.
  QwkReplyBytes source(partial);
  UplReader reader(source);
  EXPECT_EQ(reader.check(), UplCheck::kReplies);
  EXPECT_EQ(reader.ReplyCount(), 0u);
}

TEST(UplReaderTest, FieldsAreReadAtTheirOffsetsWithoutControlBytes) {
  BwTestReply reply;
  reply.from = std::string("Jo\x1B[2Jhn\x07", 9);
  reply.to = std::string(36, 'T');  // fills the field: no zero byte
  // 40 characters fit the 72-byte field, so the cut to 36 is the reader's own.
  reply.subject = std::string(40, 'S');
  reply.zone = 2;
  reply.net = 250;
  reply.node = 10;
  reply.point = 3;
  reply.message_attr = 0x22;
  reply.netmail_attr = 0x0400;
  reply.written_at = 983793600;
  reply.text_file_name = "0123456789ABC";  // 13 bytes, no zero byte
  reply.echo_tag = std::string(21, 'E');
  // At 198 bytes, the shortest length accepted, the echo tag (177 + 21) ends on the record's last
  // byte.
  std::string file = fixture::UplFile({reply}, "  Wave\x01 ", 198);
  QwkReplyBytes source(file);
  UplReader reader(source);
  ASSERT_EQ(reader.ReplyCount(), 1u);
  EXPECT_EQ(reader.reader_tear(), "  Wave ");
  const UplReply got = reader.Reply(0);
  // Just the escape and bell bytes go; "[2J" is printable and stays.
  EXPECT_EQ(got.from, "Jo[2Jhn");
  EXPECT_EQ(got.to, std::string(36, 'T'));
  EXPECT_EQ(got.subject, std::string(36, 'S'));
  EXPECT_EQ(got.dest_zone, 2);
  EXPECT_EQ(got.dest_net, 250);
  EXPECT_EQ(got.dest_node, 10);
  EXPECT_EQ(got.dest_point, 3);
  EXPECT_EQ(got.message_attr, 0x22);
  EXPECT_FALSE(got.Inactive());
  EXPECT_EQ(got.netmail_attr, 0x0400);
  EXPECT_EQ(got.written_at, 983793600);
  EXPECT_EQ(got.text_file_name, "0123456789ABC");
  EXPECT_FALSE(PlainTextFileName(got.text_file_name));  // 13 characters
  EXPECT_EQ(got.echo_tag, std::string(21, 'E'));
}

TEST(UplReaderTest, OnlyPlainNamesAreTextFileNames) {
  // Single dots may stand anywhere, even first; two in a row are refused, as in "A..B" below.
  for (const char* name : {"00000.MSG", "5.MSG", "1.MSG", "REPLY", ".MSG", "A.B.C"}) {
    EXPECT_TRUE(PlainTextFileName(name)) << name;
  }
  for (const char* name : {"", "../SETUP.KS", "..", "A..B", "C:SETUP.KS", "\\DOOR\\USERS.KS",
                           "/etc/passwd", "SUB/1.MSG", "1 .MSG", "1.MSG\x01", "1234567890123"}) {
    EXPECT_FALSE(PlainTextFileName(name)) << name;
  }
}

}  // namespace
}  // namespace ks
