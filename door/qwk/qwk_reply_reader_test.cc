#include "door/qwk/qwk_reply_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/qwk/qwk_reply_test_packet.h"

namespace ks {
namespace {

using Lines = std::vector<std::string>;
using qwktest::ReplyFile;
using qwktest::TestReply;

// Every reply of `file` until the reader stops; the reason it stopped.
struct ReadAll {
  explicit ReadAll(std::string_view file) {
    QwkReplyReader reader(file);
    QwkReply reply;
    while ((stop = reader.Next(&reply)) == QwkReadResult::kReply) replies.push_back(reply);
    last = reply;
    // Once stopped, the reader stays stopped.
    after_stop = reader.Next(&reply);
  }
  std::vector<QwkReply> replies;
  QwkReadResult stop = QwkReadResult::kEnd;
  QwkReadResult after_stop = QwkReadResult::kEnd;
  QwkReply last;
};

TEST(QwkReplyReaderTest, ReadsEachReplyWithItsFieldsAndSkipsItsTextBlocks) {
  TestReply first;
  first.status = '*';
  first.to = "MARY SMITH";
  first.subject = "RE: HELLO WORLD";
  first.conference = 0;
  // Three text blocks.
  first.lines = {std::string(200, 'a'), "", std::string(100, 'b')};
  TestReply second;
  second.conference = 65535;
  second.lines = {};

  ReadAll all(ReplyFile({first, second}));
  ASSERT_EQ(all.replies.size(), 2u);
  EXPECT_EQ(all.stop, QwkReadResult::kEnd);
  EXPECT_EQ(all.after_stop, QwkReadResult::kEnd);

  const QwkReply& a = all.replies[0];
  EXPECT_EQ(a.block, 1u);
  EXPECT_EQ(a.block_count, 4u);
  EXPECT_TRUE(a.MarkedPrivate());
  EXPECT_EQ(a.to, "MARY SMITH");
  EXPECT_EQ(a.from, "JOHNNY PUBLIC");
  EXPECT_EQ(a.subject, "RE: HELLO WORLD");
  EXPECT_EQ(a.conference, 0);
  EXPECT_EQ(a.number_field, 0);
  EXPECT_EQ(a.lines, (Lines{std::string(200, 'a'), "", std::string(100, 'b')}));

  const QwkReply& b = all.replies[1];
  EXPECT_EQ(b.block, 5u);
  EXPECT_EQ(b.block_count, 1u);
  EXPECT_FALSE(b.MarkedPrivate());
  EXPECT_EQ(b.conference, 65535);
  EXPECT_EQ(b.number_field, 65535);
  EXPECT_TRUE(b.lines.empty());
}

TEST(QwkReplyReaderTest, HeaderTextsLoseControlBytesThenTrailingBlanks) {
  struct Case {
    std::string field, text;
  } cases[] = {
      {"MARY SMITH", "MARY SMITH"},
      {"  LEADING", "  LEADING"},
      {std::string("NUL\0PADDED\0\0\0", 13), "NULPADDED"},
      {"BELL\a ESC\x1b[2J DEL\x7f", "BELL ESC[2J DEL"},
      {"TRAIL \x01\x02", "TRAIL"},
      {"\xFF\xFE\xE3", "\xFF\xFE\xE3"},
      {"\x01\x1f\x7f", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QwkFieldText(c.field), c.text) << c.field;
    TestReply reply;
    reply.to = reply.from = reply.subject = c.field;
    ReadAll all(ReplyFile({reply}));
    ASSERT_EQ(all.replies.size(), 1u);
    EXPECT_EQ(all.replies[0].to, c.text);
    EXPECT_EQ(all.replies[0].from, c.text);
    EXPECT_EQ(all.replies[0].subject, c.text);
  }
}

TEST(QwkReplyReaderTest, NumberFieldIsABaseNumberOnlyWhenItIsOneTo65535) {
  struct Case {
    std::string text;
    std::optional<uint16_t> number;
  } cases[] = {
      {"5", 5},
      {"   12  ", 12},
      {"0000007", 7},
      {"65535", 65535},
      {"65536", std::nullopt},
      {"0", 0},
      {"", std::nullopt},
      {"-3", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {std::string("\0\0"
                   "4",
                   3),
       4},
  };
  for (const Case& c : cases) {
    TestReply reply;
    reply.number_text = c.text;
    ReadAll all(ReplyFile({reply}));
    ASSERT_EQ(all.replies.size(), 1u);
    EXPECT_EQ(all.replies[0].number_field, c.number) << "\"" << c.text << "\"";
  }
}

TEST(QwkReplyReaderTest, BadBlockCountEndsTheFileAfterTheRepliesBeforeIt) {
  struct Case {
    std::string count;
    QwkReadResult stop;
  } cases[] = {
      {"0", QwkReadResult::kBadBlockCount},
      {"", QwkReadResult::kBadBlockCount},
      {"abc", QwkReadResult::kBadBlockCount},
      {"-1", QwkReadResult::kBadBlockCount},
      {"+2", QwkReadResult::kBadBlockCount},
      {"2 2", QwkReadResult::kBadBlockCount},
      {"\xFF\xFF", QwkReadResult::kBadBlockCount},
      {"99999", QwkReadResult::kPastEnd},
      {"3", QwkReadResult::kPastEnd},  // one block more than the file has
  };
  for (const Case& c : cases) {
    TestReply good, bad, never;
    bad.count_text = c.count;  // the true count is 2
    ReadAll all(ReplyFile({good, bad, never}).substr(0, 5 * kQwkBlockSize));
    EXPECT_EQ(all.stop, c.stop) << c.count;
    EXPECT_EQ(all.after_stop, QwkReadResult::kEnd) << c.count;
    ASSERT_EQ(all.replies.size(), 1u) << c.count;
    EXPECT_EQ(all.last.block, 3u);
  }
}

TEST(QwkReplyReaderTest, CountPaddedWithBlanksOrNulBytesIsRead) {
  for (const std::string& count : Lines{"  2   ", "2     ", std::string("2\0\0\0\0\0", 6)}) {
    TestReply reply;
    reply.count_text = count;
    ReadAll all(ReplyFile({reply, reply}));
    EXPECT_EQ(all.replies.size(), 2u);
    EXPECT_EQ(all.stop, QwkReadResult::kEnd);
  }
}

TEST(QwkReplyReaderTest, LinesEndAtE3AndLongLinesAreSplitAt255) {
  const std::string e3(1, kQwkLineEnd);
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"one" + e3 + "two" + e3 + "filling", {"one", "two"}},
      {e3 + e3, {"", ""}},
      {"no line end at all", {}},
      {std::string(255, 'x') + e3, {std::string(255, 'x')}},
      {std::string(256, 'x') + e3, {std::string(255, 'x'), "x"}},
      {std::string(600, 'y') + e3 + "z" + e3,
       {std::string(255, 'y'), std::string(255, 'y'), std::string(90, 'y'), "z"}},
      {std::string(510, 'w') + e3, {std::string(255, 'w'), std::string(255, 'w')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitQwkText(c.text), c.lines);
    TestReply reply;
    reply.raw_text = c.text;
    ReadAll all(ReplyFile({reply}));
    ASSERT_EQ(all.replies.size(), 1u);
    EXPECT_EQ(all.replies[0].lines, c.lines);
  }
}

TEST(QwkReplyReaderTest, FilesWithoutReplyBlocks) {
  EXPECT_FALSE(QwkReplyReader("").HasReplies());
  const std::string block0 = qwktest::ReaderBlock();
  EXPECT_FALSE(QwkReplyReader(block0).HasReplies());
  // A partial block after block 0 is filling, not a reply.
  const std::string partial = ReplyFile({TestReply()}).substr(0, kQwkBlockSize + 127);
  EXPECT_FALSE(QwkReplyReader(partial).HasReplies());
  EXPECT_EQ(ReadAll(partial).stop, QwkReadResult::kEnd);
  EXPECT_TRUE(ReadAll(partial).replies.empty());
}

TEST(QwkReplyReaderTest, EveryTruncationReadsTheWholeRepliesBeforeTheCut) {
  TestReply one, two, three;
  two.lines = {std::string(300, 'q'), "end"};  // three text blocks
  three.lines = {};
  const std::string file = ReplyFile({one, two, three});
  // Blocks: 0 reader, 1-2 one, 3-6 two, 7 three.
  for (size_t size = 0; size <= file.size(); ++size) {
    ReadAll all(file.substr(0, size));
    const uint64_t blocks = size / kQwkBlockSize;
    size_t whole = blocks >= 8 ? 3 : blocks >= 7 ? 2 : blocks >= 3 ? 1 : 0;
    ASSERT_EQ(all.replies.size(), whole) << size;
    // A cut inside a reply's text blocks is reported; a cut at a reply's
    // end leaves nothing to report.
    const bool at_reply_end = blocks <= 1 || blocks == 3 || blocks == 7 || blocks == 8;
    EXPECT_EQ(all.stop, at_reply_end ? QwkReadResult::kEnd : QwkReadResult::kPastEnd) << size;
  }
}

}  // namespace
}  // namespace ks
