#include "common/doorfiles/dupe_rec.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

using H = MsgHeaderRec;
using P = MsgPartyRec;

// The header a tosser has filled: John Smith to Jane Doe at 2:250/10.3.
MsgHeaderRec Header(std::string_view from = "John Smith") {
  MsgHeaderRec header;
  header.Set(H::InSender(P::ShownName), from);
  header.Set(H::InSender(P::RealName), "Unused Real Name");
  header.Set(H::InRecipient(P::ShownName), "Jane Doe");
  header.Set(H::InRecipient(P::Zone), 2);
  header.Set(H::InRecipient(P::Net), 250);
  header.Set(H::InRecipient(P::Node), 10);
  header.Set(H::InRecipient(P::Point), 3);
  header.Set(H::Subject, "Re: hello");
  header.Set(H::PostedAt, 946684800);  // 386D4380h
  return header;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}
// Blanks in `spaced` only group the fields.
std::string Unspaced(std::string spaced) {
  std::erase(spaced, ' ');
  return spaced;
}

// Hashes: "John Smith" F9h, "Jane Doe" B7h, "Re: hello" DDh, "GENERAL" A1h.
TEST(DupeRecTest, RecordsOfBothKindsHoldTheirExactBytes) {
  // From To Subject AreaKey BodyCrc PostedAt Zone Net Node Point Source
  // Blue Wave: PostedAt is when the reader wrote it (2001-03-05 12:00,
  // 3AA37FC0h), not the header's.
  EXPECT_EQ(Hex(BlueWaveDupeRec(Header(), "GENERAL", 983793600, "\x05Hello\x05world").view()),
            Unspaced("F9F9F9F9 B7B7B7B7 DDDDDDDD A1A1A1A1 BBF5B9AB C07FA33A 0200 FA00 0A00 0300 "
                     "00 FFFFFFFFFFFFFFFFFFFFFFFF"));
  // QWK: PostedAt is when the reader wrote the reply (2001-03-05 12:00,
  // 3AA37FC0h), not the header's.
  EXPECT_EQ(Hex(QwkDupeRec(Header(), 7, 983793600, "\x05Hello\x05world").view()),
            Unspaced("F9F9F9F9 B7B7B7B7 DDDDDDDD 07000000 BBF5B9AB C07FA33A 0200 FA00 0A00 0300 "
                     "03 51574B FFFFFFFFFFFFFFFFFF"));
}

DupeRec Qwk(const MsgHeaderRec& header, std::string_view text = "\x02Hi", int32_t written = 7) {
  return QwkDupeRec(header, 7, written, text);
}

TEST(DupeRecTest, KindsDifferWhileNamesSharingAHashAreEqual) {
  // A QWK and a Blue Wave reply with the same header and text differ in
  // AreaKey.
  EXPECT_NE(BlueWaveDupeRec(Header(), "GENERAL", 7, "\x02Hi").Key(), Qwk(Header()).Key());

  // "User 182" shares the low hash byte with "John Smith": equal fingerprints.
  EXPECT_EQ(Qwk(Header("User 182")).Key(), Qwk(Header()).Key());
  EXPECT_NE(Qwk(Header("User 183")).Key(), Qwk(Header()).Key());
}

TEST(DupeRecTest, QwkRepliesDifferByTextAndTimeWrittenButNotByTossTime) {
  EXPECT_NE(Qwk(Header(), "\x02Hi").Key(), Qwk(Header(), "\x02Ho").Key());
  EXPECT_NE(Qwk(Header(), "\x02Hi").Key(), Qwk(Header(), "\x01H\x01i").Key());
  EXPECT_NE(Qwk(Header(), "\x02Hi", 60).Key(), Qwk(Header(), "\x02Hi", 120).Key());
  MsgHeaderRec later = Header();
  later.Set(H::PostedAt, 946684800 + 86400);
  EXPECT_EQ(Qwk(later).Key(), Qwk(Header()).Key());
}

}  // namespace
}  // namespace ks
