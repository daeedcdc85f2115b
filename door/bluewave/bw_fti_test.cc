/*
 * Checks the index record and the packet text made from a message. The record tests build a header
 * with known values, view its bytes through HeaderBytes and compare whole fields, zero filling
 * included. The text tests compare PacketText first with written-out results and then with the
 * lines ParseStoredLines finds in generated texts.
 */
#include "door/bluewave/bw_fti.h"

#include <gtest/gtest.h>

#include <string>

#include "common/host/msg_stored_line.h"
#include "common/util/date_time.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/random.h"

namespace ks {
namespace {

// A header with names in mixed case, so that proper case shows in From and To while the subject
// must stay as it is. Zone, net, node and point all differ, so a mixed-up field is noticed; the
// point has no field in FtiRec.
MsgHeaderRec Header(uint8_t status, uint16_t net_flags = 0) {
  fixture::FixtureMessage message;
  message.from = "JOHNNY PUBLIC";
  message.to = "mary SMITH";
  message.subject = "Re: the MODEM";
  message.posted_at = SecondsOf(2001, 3, 7, 14, 5, 9);
  message.status_bits = status;
  MsgHeaderRec header = fixture::HeaderOf(message);
  header.Set(MsgHeaderRec::NetFlags, net_flags);
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::Zone), 2);
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::Net), 250);
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::Node), 17);
  header.Set(MsgHeaderRec::InSender(MsgPartyRec::Point), 3);
  return header;
}

TEST(BwFtiTest, RecordOfALocalMessage) {
  FtiRec rec;
  // FillFtiRec does not set MsgNumber itself, so the 77 disappears only if the record is cleared
  // first.
  rec.Set(FtiRec::MsgNumber, 77);  // cleared
  // The temporary header lives until the end of this statement, so the bytes seen through its view
  // stay valid during the call.
  FillFtiRec(HeaderBytes(Header(MsgHeaderRec::kPrivate).view()), FtiDateKind::kFormatted, &rec);
  EXPECT_EQ(rec.Get(FtiRec::From), "Johnny Public" + std::string(36 - 13, '\0'));
  EXPECT_EQ(rec.Get(FtiRec::To), "Mary Smith" + std::string(36 - 10, '\0'));
  EXPECT_EQ(rec.Get(FtiRec::FtiSubject), "Re: the MODEM" + std::string(72 - 13, '\0'));
  // Nineteen characters and a zero byte.
  EXPECT_EQ(rec.Get(FtiRec::Date), std::string("07 Mar 01  14:05:09\0", 20));
  EXPECT_EQ(rec.Get(FtiRec::MsgFlags), FtiRec::kPrivate);
  EXPECT_EQ(rec.Get(FtiRec::OrigZone), 2);
  EXPECT_EQ(rec.Get(FtiRec::OrigNet), 250);
  EXPECT_EQ(rec.Get(FtiRec::OrigNode), 17);
  for (WordField field : {FtiRec::MsgNumber, FtiRec::ReplyTo, FtiRec::ReplyAt})
    EXPECT_EQ(rec.Get(field), 0);
}

// The network date differs from the posting time of the header in day, hour, minute and second, so
// the result shows which of the two was taken.
TEST(BwFtiTest, NetworkedMessagesCarryTheirNetworkDate) {
  MsgHeaderRec header = Header(0);
  header.Set(MsgHeaderRec::NetDateText, "06 Mar 01  23:59:58");
  EXPECT_EQ(FtiDateText(HeaderBytes(header.view()), FtiDateKind::kNetDate), "06 Mar 01  23:59:58");
  EXPECT_EQ(FtiDateText(HeaderBytes(header.view()), FtiDateKind::kFormatted),
            "07 Mar 01  14:05:09");
  // A networked message posted here has no network date: it gets its own.
  for (const char* posted_here : {"", "Local"}) {
    header.Set(MsgHeaderRec::NetDateText, posted_here);
    EXPECT_EQ(FtiDateText(HeaderBytes(header.view()), FtiDateKind::kNetDate), "07 Mar 01  14:05:09")
        << posted_here;
  }
}

// Bit 3 is turned round: 0x0BF7 has it clear and gains 0x0008, giving 0x0BFF, while 0xFFFF has it
// set and gives 0x0BF7 without it. The private bit comes from the status, so a private netmail
// with NetFlags 0x0008 gives 0x0001.
TEST(BwFtiTest, NetmailAttributesMapToTheirBits) {
  struct Case {
    uint8_t status;
    uint16_t net_flags;
    uint16_t msg_flags;
  };
  const Case cases[] = {
      // All clear: not yet sent is shown as 0x0008.
      {MsgHeaderRec::kNetmail, 0x0000, 0x0008},
      {MsgHeaderRec::kNetmail, 0x0008, 0x0000},
      {MsgHeaderRec::kNetmail | MsgHeaderRec::kPrivate, 0x0008, 0x0001},
      // Every carried bit; 10 and 12..15 are not.
      {MsgHeaderRec::kNetmail, 0xFFFF, 0x0BF7},
      {MsgHeaderRec::kNetmail, 0x0BF7, 0x0BFF},
      {MsgHeaderRec::kNetmail, 0x0002 | 0x0100 | 0x0800, 0x0002 | 0x0100 | 0x0800 | 0x0008},
      // Not netmail: NetFlags are not looked at.
      {0, 0xFFFF, 0x0000},
      {MsgHeaderRec::kPrivate, 0x0000, 0x0001},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FtiMsgFlags(HeaderBytes(Header(c.status, c.net_flags).view())), c.msg_flags)
        << int{c.status} << " " << c.net_flags;
}

// The literals are split after "\x03" and "\x09" because "e" and "c" are hexadecimal digits and
// would be drawn into the escape. In the first text 5, 0 and 3 are length bytes, and the empty
// line in the middle gives a carriage return of its own: 11 bytes in, 11 out.
TEST(BwFtiTest, StoredLinesBecomeLinesEndedByCarriageReturns) {
  struct Case {
    std::string stored;
    std::string text;
  };
  // 255 is the longest line one length byte can count.
  const std::string long_line(255, 'x');
  const Case cases[] = {
      {"", ""},
      {std::string("\x05Hello\x00\x03"
                   "end",
                   11),
       "Hello\r\rend\r"},
      {std::string(1, '\xFF') + long_line, long_line + "\r"},
      // A length byte running past the text ends it after the lines before.
      {std::string("\x02hi\x09"
                   "cut",
                   7),
       "hi\r"},
  };
  for (const Case& c : cases) {
    // One byte more than the room PacketText may use, to catch a write past it. For the empty text
    // it is the only byte.
    std::string out(c.stored.size() + 1, '#');
    const size_t length = PacketText(c.stored, out.data());
    EXPECT_EQ(length, c.text.size());
    // Only the returned length counts. In the cut text three bytes are returned, but the copy has
    // also moved the bytes of the broken line in behind them.
    EXPECT_EQ(out.substr(0, length), c.text);
    EXPECT_EQ(out.back(), '#');  // nothing beyond the room given
  }
}

// Rounds with n divisible by 3 keep purely random bytes, where a length byte may well run past the
// end. The others are replaced by whole lines of letters until at least 500 bytes are there.
TEST(BwFtiTest, TextConversionIsTheParsedLinesOnRandomTexts) {
  fixture::Random random(61);
  for (int n = 0; n < 2000; ++n) {
    std::string stored(random.Below(600), '\0');
    for (char& c : stored) c = static_cast<char>(random.Below(256));
    // Mostly well-formed texts, with a random tail now and then.
    if (n % 3 != 0) {
      stored.clear();
      while (stored.size() < 500) {
        // Every seventh round allows lengths up to 255, which covers length bytes above 127: these
        // are negative in a signed char and must be read as unsigned.
        const size_t length = random.Below(n % 7 == 0 ? 256 : 80);
        stored += static_cast<char>(length);
        for (size_t i = 0; i < length; ++i) stored += static_cast<char>('a' + random.Below(26));
      }
    }
    std::string expected;
    for (const std::string& line : ParseStoredLines(stored).lines) expected += line + "\r";
    // Exactly the room PacketText asks for; the result is no longer than that, so the resize only
    // cuts.
    std::string out(stored.size(), '\0');
    out.resize(PacketText(stored, out.data()));
    EXPECT_EQ(out, expected) << n;
  }
}

}  // namespace
}  // namespace ks
