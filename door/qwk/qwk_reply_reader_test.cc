/*
 * Tests the reader on packets built in memory by ReplyFile and on a source that makes up its bytes
 * as they are asked for. ReadAll calls Next until it stops and keeps the replies, the reason and
 * the answer to one further call, which the tests compare with tables of cases. Line splitting is
 * checked both through SplitQwkText and through a whole packet, so the two paths must agree. The
 * last tests measure how much is read and cut a packet at every length.
 */
#include "door/qwk/qwk_reply_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/fixture/qwk_reply_test_packet.h"

namespace ks {
namespace {

using Lines = std::vector<std::string>;
using fixture::ReplyFile;
using fixture::TestReply;

// Every reply of `file` until the reader stops; the reason it stopped.
struct ReadAll {
  // The view is used only inside the constructor and the replies own their strings, so a temporary
  // packet may be passed.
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
  // What the stopping call left behind: after an error, the block of the failed header; after
  // kEnd, the last good reply, since Next does not touch `*reply` then.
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
  // The text is 200 + 0 + 100 characters and three line ends, 303 bytes, which take three blocks
  // of 128. With the header that makes four, so the next header is block 5.
  EXPECT_EQ(a.block_count, 4u);
  EXPECT_TRUE(a.MarkedPrivate());
  EXPECT_EQ(a.to, "MARY SMITH");
  EXPECT_EQ(a.from, "JOHNNY PUBLIC");
  EXPECT_EQ(a.subject, "RE: HELLO WORLD");
  EXPECT_EQ(a.conference, 0);
  // A 0 in the field is a number that was read, not a missing one.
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
  // "TRAIL \x01\x02" shows the order: the control bytes go first and bare the blank, which is then
  // trimmed. Only the escape byte of a sequence is dropped, so "[2J" stays, and bytes from 128 up
  // are kept. The NUL case gives its length because the literal would otherwise end at its first
  // NUL.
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
  // 65536 is one above what the field may hold, and a blank between digits is not padding. The
  // literal with two NULs is split before the 4 so that the digit does not become part of the
  // octal escape.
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
    // A number field that cannot be read does not stop the reader; the reply is still yielded,
    // without the number.
    ASSERT_EQ(all.replies.size(), 1u);
    EXPECT_EQ(all.replies[0].number_field, c.number) << "\"" << c.text << "\"";
  }
}

TEST(QwkReplyReaderTest, BadBlockCountEndsTheFileAfterTheRepliesBeforeIt) {
  // A sign or an inner blank makes the count no number at all. 99999 is a valid number, below the
  // 999999 that Next accepts, and fails only against the size of the file.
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
    // The packet has block 0, then two blocks for each reply. The cut keeps blocks 0 to 4, so the
    // bad header at block 3 has 2 blocks left and a count of 3 is one too many.
    ReadAll all(ReplyFile({good, bad, never}).substr(0, 5 * kQwkBlockSize));
    EXPECT_EQ(all.stop, c.stop) << c.count;
    EXPECT_EQ(all.after_stop, QwkReadResult::kEnd) << c.count;
    ASSERT_EQ(all.replies.size(), 1u) << c.count;
    // Next sets the block before it looks at the count, so it is known for both kinds of error.
    EXPECT_EQ(all.last.block, 3u);
  }
}

TEST(QwkReplyReaderTest, CountPaddedWithBlanksOrNulBytesIsRead) {
  for (const std::string& count : Lines{"  2   ", "2     ", std::string("2\0\0\0\0\0", 6)}) {
    TestReply reply;
    reply.count_text = count;
    // The second reply is found only if the first count was read as 2.
    ReadAll all(ReplyFile({reply, reply}));
    EXPECT_EQ(all.replies.size(), 2u);
    EXPECT_EQ(all.stop, QwkReadResult::kEnd);
  }
}

TEST(QwkReplyReaderTest, LinesEndAtE3AndLongLinesAreSplitAt255) {
  const std::string e3(1, kQwkLineEnd);
  // The limit is tried from both sides: 255 stays whole, 256 leaves a line of one character, and
  // 510 gives exactly two lines with no empty one after them.
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"one" + e3 + "two" + e3, {"one", "two"}},
      {e3 + e3, {"", ""}},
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

// The bytes after the last E3h: filling when they are only blanks and NUL
// bytes, else the reply's last line, without the filling of its block.
TEST(QwkReplyReaderTest, BytesAfterTheLastLineEndAreFillingOrTheLastLine) {
  const std::string e3(1, kQwkLineEnd);
  // Built by length, because a "\0" literal would be taken as an empty string.
  const std::string nul(1, '\0');
  // Filling is cut only from the end of the last line: leading blanks and a NUL between two
  // letters stay. Text that is all filling gives no line, not an empty one.
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"one" + e3 + "two" + e3 + "   " + nul + nul + "  ", {"one", "two"}},
      {"one" + e3 + std::string(300, ' '), {"one"}},
      {"one" + e3 + "two", {"one", "two"}},
      {"one" + e3 + "last line   " + nul + " ", {"one", "last line"}},
      {"no line end at all", {"no line end at all"}},
      {"  indented" + nul, {"  indented"}},
      {"one" + e3 + "a" + nul + "b", {"one", std::string("a\0b", 3)}},
      {"one" + e3 + "\t", {"one", "\t"}},  // a tab is no filling
      {"one" + e3 + std::string(300, 'z') + "  ",
       {"one", std::string(255, 'z'), std::string(45, 'z')}},
      {std::string(40, ' '), {}},
      {std::string(40, '\0'), {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitQwkText(c.text), c.lines);
    TestReply reply;
    reply.raw_text = c.text;  // filled with blanks to whole blocks
    // A reply behind the tested one shows that its filling is not taken for the next header.
    TestReply next;
    next.subject = "NEXT";
    ReadAll all(ReplyFile({reply, next}));
    ASSERT_EQ(all.replies.size(), 2u);
    EXPECT_EQ(all.replies[0].lines, c.lines);
    EXPECT_EQ(all.replies[1].subject, "NEXT");
  }
}

// A reply file far bigger than memory should hold, made up as it is read:
// one reply of 500,000 blocks (64 MB) of lines, then a small one.
class HugeReplySource : public QwkReplySource {
 public:
  // Counts the header too, so the text fills blocks 2 to 500,000 and the second reply starts at
  // block 500,001.
  static constexpr uint32_t kBlocks = 500000;
  HugeReplySource() {
    TestReply huge;
    huge.count_text = std::to_string(kBlocks);
    huge.lines = {};
    TestReply after;
    after.subject = "AFTER";
    // Only block 0 and the huge reply's header are kept; its count claims text that Read makes up.
    start_ = ReplyFile({huge}).substr(0, 2 * kQwkBlockSize);
    end_ = fixture::ReplyBlocks(after);
  }
  uint64_t Size() override { return (1 + uint64_t{kBlocks}) * kQwkBlockSize + end_.size(); }
  void Read(uint64_t offset, char* buffer, size_t length) override {
    // The reader must not ask for bytes past the end.
    EXPECT_LE(offset + length, Size());
    largest_read = std::max(largest_read, length);
    read += length;
    const uint64_t text_start = 2 * kQwkBlockSize;
    const uint64_t text_end = (1 + uint64_t{kBlocks}) * kQwkBlockSize;
    for (size_t i = 0; i < length; ++i) {
      const uint64_t at = offset + i;
      if (at < text_start) {
        buffer[i] = start_[at];
      } else if (at < text_end) {
        // Each 80 bytes of text are 79 characters and a line end.
        buffer[i] = (at - text_start) % 80 == 79 ? kQwkLineEnd : 'x';
      } else {
        buffer[i] = end_[at - text_end];
      }
    }
  }
  size_t largest_read = 0;
  uint64_t read = 0;

 private:
  std::string start_, end_;
};

TEST(QwkReplyReaderTest, ReadsInPiecesAndPassesOverTextNoMessageCouldHold) {
  HugeReplySource source;
  QwkReplyReader reader(source);
  QwkReply reply;
  ASSERT_EQ(reader.Next(&reply), QwkReadResult::kReply);
  EXPECT_EQ(reply.block_count, HugeReplySource::kBlocks);
  // Whole lines, and the one the reading stopped in, as far as it was read.
  size_t characters = 0;
  for (const std::string& line : reply.lines) {
    // The last line is left out because the reading stops inside it.
    if (&line != &reply.lines.back()) {
      EXPECT_EQ(line, std::string(79, 'x'));
    }
    characters += line.size();
  }
  // 16 pieces of 4096 bytes hold 819 line ends and 64,717 characters, not yet full. The 17th
  // brings 68,762, and reading stops there: 870 whole lines and 32 characters of the next.
  EXPECT_GT(characters, kQwkReplyTextMax);
  EXPECT_LE(characters, kQwkReplyLinesMax);
  ASSERT_EQ(reader.Next(&reply), QwkReadResult::kReply);
  // Found although most of the text before it was passed over, because the reader moves on by the
  // block count.
  EXPECT_EQ(reply.subject, "AFTER");
  EXPECT_EQ(reader.Next(&reply), QwkReadResult::kEnd);
  EXPECT_LE(source.largest_read, kQwkReplyReadSize);
  // Not the 64 MB of the reply: a little more than a stored text holds.
  EXPECT_LT(source.read, 2 * kQwkReplyLinesMax);
}

TEST(QwkReplyReaderTest, FilesWithoutReplyBlocks) {
  EXPECT_FALSE(QwkReplyReader("").HasReplies());
  const std::string block0 = fixture::ReaderBlock();
  EXPECT_FALSE(QwkReplyReader(block0).HasReplies());
  // A partial block after block 0 is filling, not a reply.
  const std::string partial = ReplyFile({TestReply()}).substr(0, kQwkBlockSize + 127);
  // 128 + 127 bytes are still one whole block.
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
    // Division drops a partial block: 383 bytes are 2 blocks, which cuts the first reply short,
    // and 384 are 3, which hold it whole.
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
