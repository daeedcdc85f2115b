#include "door/qwk/qwk_messages_file.h"

#include <gtest/gtest.h>

#include "common/platform/file.h"
#include "tests/fixture/message_fixture.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

class QwkMessagesFileTest : public ::testing::Test {
 protected:
  QwkMessagesFileTest() { EXPECT_EQ(file_.Create(drives_, Name()), 0); }

  std::string Name() const { return dir_.path() + "MESSAGES.DAT"; }
  std::string Contents() {
    std::string contents;
    EXPECT_EQ(platform::ReadWholeFile(drives_, Name(), &contents), 0);
    return contents;
  }
  // A message of `lines`; its block count.
  uint32_t Put(const std::vector<std::string>& lines) {
    file_.BeginMessage();
    for (const std::string& line : lines) file_.AddLine(line);
    QwkHeaderRec header = QwkHeaderOf(fixture::HeaderOf({}), '-', 1, 1);
    return file_.EndMessage(&header);
  }
  std::string Block(const std::string& contents, size_t n) {
    return contents.substr(n * kQwkBlockSize, kQwkBlockSize);
  }

  fixture::TempDir dir_;
  platform::DriveMap drives_;
  QwkMessagesFile file_;
};

TEST_F(QwkMessagesFileTest, LineOf254CharactersTakesTwoTextBlocks) {
  EXPECT_EQ(Put({std::string(254, 'x')}), 3u);
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), 3 * kQwkBlockSize);
  EXPECT_EQ(QwkHeaderRec(Block(contents, 0)).Get(QwkHeaderRec::BlockCount), "3     ");
  EXPECT_EQ(Block(contents, 1), std::string(128, 'x'));
  EXPECT_EQ(Block(contents, 2), std::string(126, 'x') + "\xE3" + std::string(1, '\0'));
}

TEST_F(QwkMessagesFileTest, TextOfExactly128BytesIsFollowedByAZeroBlock) {
  EXPECT_EQ(Put({std::string(60, 'a'), std::string(66, 'b')}), 3u);
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), 3 * kQwkBlockSize);
  EXPECT_EQ(Block(contents, 1), std::string(60, 'a') + "\xE3" + std::string(66, 'b') + "\xE3");
  EXPECT_EQ(Block(contents, 2), std::string(128, '\0'));
}

TEST_F(QwkMessagesFileTest, NoTextIsTheHeaderAlone) {
  EXPECT_EQ(Put({}), 1u);
  // An empty line is still a line: its E3h needs a block.
  EXPECT_EQ(Put({""}), 2u);
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), 3 * kQwkBlockSize);
  EXPECT_EQ(QwkHeaderRec(Block(contents, 0)).Get(QwkHeaderRec::BlockCount), "1     ");
  EXPECT_EQ(QwkHeaderRec(Block(contents, 1)).Get(QwkHeaderRec::BlockCount), "2     ");
  EXPECT_EQ(Block(contents, 2), "\xE3" + std::string(127, '\0'));
}

TEST_F(QwkMessagesFileTest, BlockNumbersRunOnAcrossBufferedWrites) {
  file_.PutBlock("producer");
  // Enough messages for several flushes; each one's header carries its own
  // block count wherever the buffer was cut.
  std::vector<uint32_t> starts, counts;
  for (int m = 0; m < 5000; ++m) {
    starts.push_back(file_.NextBlock());
    file_.BeginMessage();
    for (int line = 0; line < m % 7; ++line) file_.AddLine(std::string(40 + m % 90, 'q'));
    QwkHeaderRec header = QwkHeaderOf(fixture::HeaderOf({}), '-', static_cast<uint32_t>(m + 1), 5);
    counts.push_back(file_.EndMessage(&header));
  }
  const uint32_t total = file_.NextBlock();
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), size_t{total} * kQwkBlockSize);
  EXPECT_EQ(Block(contents, 0), "producer" + std::string(120, '\0'));
  for (size_t m = 0; m < starts.size(); ++m) {
    QwkHeaderRec header(Block(contents, starts[m]));
    ASSERT_EQ(header.Get(QwkHeaderRec::Number),
              std::to_string(m + 1) + std::string(7 - std::to_string(m + 1).size(), ' '));
    ASSERT_EQ(header.Get(QwkHeaderRec::BlockCount).substr(0, std::to_string(counts[m]).size()),
              std::to_string(counts[m]));
    if (m + 1 < starts.size()) {
      ASSERT_EQ(starts[m] + counts[m], starts[m + 1]);
    }
  }
}

TEST_F(QwkMessagesFileTest, AnUnfinishedMessageIsNotWritten) {
  Put({"one"});
  file_.BeginMessage();
  file_.AddLine("cut off");
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(Contents().size(), 2 * kQwkBlockSize);
}

TEST_F(QwkMessagesFileTest, HandedOverPiecesLandInOrderAmongTheFilesOwnMessages) {
  // Pieces of messages made elsewhere, handed over between messages put in
  // here: more pieces than may wait, so that some HandOver calls wait.
  file_.PutBlock("producer");
  std::string expected = "producer" + std::string(120, '\0');
  QwkMessageBuffer piece;
  for (int p = 0; p < 12; ++p) {
    for (int m = 0; m < 40; ++m) {
      piece.BeginMessage();
      piece.AddLine(std::string(30 + m, static_cast<char>('a' + p)));
      QwkHeaderRec header = QwkHeaderOf(fixture::HeaderOf({}), '-', 1, 1);
      piece.EndMessage(&header);
    }
    // Only the first half of the piece's bytes goes in, as after an abort.
    const size_t bytes = piece.bytes().size() / 2 / kQwkBlockSize * kQwkBlockSize;
    expected += std::string(piece.bytes().substr(0, bytes));
    const uint32_t before = file_.NextBlock();
    file_.HandOver(piece, bytes);
    EXPECT_EQ(file_.NextBlock(), before + bytes / kQwkBlockSize);
    EXPECT_TRUE(piece.bytes().empty());  // a buffer to fill again
    if (p % 3 == 0) {
      EXPECT_EQ(Put({"own"}), 2u);
    }
  }
  file_.Flush();
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size() % kQwkBlockSize, 0u);
  // The own messages sit between the pieces: take them out and compare.
  std::string pieces_only;
  for (size_t at = 0; at < contents.size();) {
    QwkHeaderRec header(contents.substr(at, kQwkBlockSize));
    const bool own = at != 0 && contents.substr(at + kQwkBlockSize, 4) == "own\xE3";
    const size_t blocks =
        at == 0 ? 1 : static_cast<size_t>(std::stoi(header.Get(QwkHeaderRec::BlockCount)));
    if (!own) pieces_only += contents.substr(at, blocks * kQwkBlockSize);
    at += blocks * kQwkBlockSize;
  }
  EXPECT_EQ(pieces_only, expected);
}

// A piece of `messages` messages of `line` bytes of text each, with their
// letter; its bytes are added to `*expected`.
QwkMessageBuffer PieceOf(int messages, size_t line, char letter, std::string* expected) {
  QwkMessageBuffer piece;
  for (int m = 0; m < messages; ++m) {
    piece.BeginMessage();
    piece.AddLine(std::string(line, letter));
    QwkHeaderRec header = QwkHeaderOf(fixture::HeaderOf({}), '-', 1, 1);
    piece.EndMessage(&header);
  }
  *expected += std::string(piece.bytes());
  return piece;
}

TEST_F(QwkMessagesFileTest, PiecesAcrossMegabyteBoundariesLandWhole) {
  // Pieces from a few blocks to over two megabytes, so that writes start and
  // end inside pieces and some pieces lie wholly between two boundaries.
  file_.PutBlock("producer");
  std::string expected = "producer" + std::string(120, '\0');
  const int sizes[] = {3, 9000, 40, 2500, 17000, 1, 6000, 8191, 12};
  char letter = 'a';
  for (int messages : sizes) {
    QwkMessageBuffer piece = PieceOf(messages, 100 + messages % 150, letter++, &expected);
    file_.HandOver(piece, piece.bytes().size());
  }
  ASSERT_EQ(file_.Close(), 0);
  const std::string contents = Contents();
  ASSERT_EQ(contents.size(), expected.size());
  EXPECT_TRUE(contents == expected);  // not printed: megabytes
}

TEST_F(QwkMessagesFileTest, SmallPiecesInARowAreWrittenWithoutWaitingForABoundary) {
  // Far more pieces than may wait, all of them together short of a
  // megabyte: HandOver must not wait for room that only a boundary frees.
  std::string expected;
  for (int p = 0; p < 40; ++p) {
    QwkMessageBuffer piece = PieceOf(2, 50, static_cast<char>('A' + p % 26), &expected);
    file_.HandOver(piece, piece.bytes().size());
  }
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(Contents(), expected);
}

TEST_F(QwkMessagesFileTest, FlushWritesWhatIsHeldBackShortOfABoundary) {
  std::string expected;
  QwkMessageBuffer piece = PieceOf(20, 60, 'f', &expected);
  file_.HandOver(piece, piece.bytes().size());
  file_.Flush();
  // Read by another descriptor before the file is closed.
  EXPECT_EQ(Contents(), expected);
  piece = PieceOf(5, 70, 'g', &expected);
  file_.HandOver(piece, piece.bytes().size());
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(Contents(), expected);
}

TEST_F(QwkMessagesFileTest, SpaceSetAsideIsGivenBackAtClose) {
  // More than one piece of a megabyte, so that space is set aside ahead.
  for (int m = 0; m < 3000; ++m) Put({std::string(600, 'r')});
  const uint64_t bytes = uint64_t{file_.NextBlock()} * kQwkBlockSize;
  ASSERT_EQ(file_.Close(), 0);
  EXPECT_EQ(Contents().size(), bytes);
  platform::File file;
  ASSERT_EQ(file.Open(drives_, Name(), platform::OpenMode::kRead), 0);
  uint64_t on_disk = 0;
  ASSERT_EQ(file.DiskSpace(&on_disk), 0);
  EXPECT_LT(on_disk, bytes + (1 << 20));
}

}  // namespace
}  // namespace ks
