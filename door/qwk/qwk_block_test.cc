/*
 * Checks the header block of a QWK message field by field, and the block arithmetic around it. The
 * header tests fill a fixture message, build its block with QwkHeaderOf or a QwkHeaderBuilder, and
 * read the fields back. The last two tests need no message: they pin how many blocks a text takes
 * and what the producer block looks like.
 */
#include "door/qwk/qwk_block.h"

#include <gtest/gtest.h>

#include "common/util/date_time.h"
#include "tests/fixture/message_fixture.h"

namespace ks {
namespace {

// The field comes back at its full width, padding included, so the expected strings below spell
// out their trailing blanks.
std::string Field(const QwkHeaderRec& qwk, BytesField field) { return qwk.Get(field); }

TEST(QwkBlockTest, HeaderFieldsOfABaseMessage) {
  fixture::FixtureMessage message;
  message.from = "Johnny Public";
  // Longer than the 25 characters of the field, so the block must hold it cut after "name l" and
  // upper-cased. The subject is cut at 25 as well but keeps its case.
  message.to = "a recipient with a name longer than 25";
  message.subject = "A subject of forty characters, exactly!!";
  message.posted_at = SecondsOf(2001, 3, 5, 9, 7, 30);
  QwkHeaderRec qwk = QwkHeaderOf(fixture::HeaderOf(message), '-', 17, 300);
  // The count is put in after the header is built, since it depends on the length of the text.
  SetQwkBlockCount(&qwk, 3);

  EXPECT_EQ(Field(qwk, QwkHeaderRec::Status), "-");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Number), "17     ");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Date), "03-05-01");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Time), "09:07");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::To), "A RECIPIENT WITH A NAME L");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::From), "JOHNNY PUBLIC            ");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Subject), "A subject of forty charac");
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Password), std::string(12, ' '));
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Reference), std::string(8, ' '));
  EXPECT_EQ(Field(qwk, QwkHeaderRec::BlockCount), "3     ");
  EXPECT_EQ(qwk.Get(QwkHeaderRec::Active), 0xE1);
  // 300 is 0x012C, so the low byte 44 comes first and the high byte 1 follows it.
  EXPECT_EQ(qwk.data()[123], 300 & 0xFF);  // little-endian
  EXPECT_EQ(qwk.data()[124], 300 >> 8);
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Tail), std::string(3, '\0'));
}

TEST(QwkBlockTest, PrivateMailHeader) {
  fixture::FixtureMessage message;
  QwkHeaderRec qwk = QwkHeaderOf(fixture::HeaderOf(message), '*', 1234567, 0);
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Status), "*");
  // Seven digits fill the field exactly and leave no padding.
  EXPECT_EQ(Field(qwk, QwkHeaderRec::Number), "1234567");
  EXPECT_EQ(qwk.Get(QwkHeaderRec::Conference), 0);
  // The block count stays blank until the text is known.
  EXPECT_EQ(Field(qwk, QwkHeaderRec::BlockCount), std::string(6, ' '));
}

TEST(QwkBlockTest, DatesAndTimesOfMessagesInAnyOrder) {
  struct Case {
    int32_t posted_at;
    std::string date, time;
  };
  // One builder for all: it remembers the last day's date text.
  const Case cases[] = {
      {SecondsOf(2001, 3, 5, 9, 7, 0), "03-05-01", "09:07"},
      {SecondsOf(2001, 3, 5, 23, 59, 59), "03-05-01", "23:59"},
      {SecondsOf(2001, 3, 6, 0, 0, 0), "03-06-01", "00:00"},
      {SecondsOf(1999, 12, 31, 23, 59, 59), "12-31-99", "23:59"},
      {SecondsOf(2000, 2, 29, 12, 30, 0), "02-29-00", "12:30"},
      {0, "01-01-70", "00:00"},
      {-5, "01-01-70", "00:00"},  // before 1970: the calendar's first moment
  };
  QwkHeaderBuilder builder;
  // The first two cases share a day and the later ones move forward and back, so a kept date text
  // that was not renewed would show up here.
  for (const Case& c : cases) {
    fixture::FixtureMessage message;
    message.posted_at = c.posted_at;
    const QwkHeaderRec& qwk = builder.Build(fixture::HeaderOf(message), '-', 1, 1);
    EXPECT_EQ(Field(qwk, QwkHeaderRec::Date), c.date) << c.posted_at;
    EXPECT_EQ(Field(qwk, QwkHeaderRec::Time), c.time) << c.posted_at;
  }
}

TEST(QwkBlockTest, TextBlocksOfATextLength) {
  struct Case {
    size_t bytes;
    uint32_t blocks;
  };
  // A text that fills its last block exactly is followed by an all-zero one.
  const Case cases[] = {{0, 0}, {1, 1}, {127, 1}, {128, 2}, {255, 2}, {256, 3}, {257, 3}};
  // An empty text takes no block; any other takes bytes / 128 + 1, so 127 gives 1 and 128 gives 2.
  for (const Case& c : cases) EXPECT_EQ(QwkTextBlocks(c.bytes), c.blocks) << c.bytes;
}

TEST(QwkBlockTest, ProducerBlockIsBlankAfterItsText) {
  const std::string block = QwkProducerBlock();
  // A wrong size ends the test here, before back() could be called on an empty string.
  ASSERT_EQ(block.size(), kQwkBlockSize);
  EXPECT_EQ(block.substr(0, 21), "Produced by Kovasend.");
  EXPECT_EQ(block.back(), ' ');
}

}  // namespace
}  // namespace ks
