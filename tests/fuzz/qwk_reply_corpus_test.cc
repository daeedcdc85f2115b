// The stored corpus of nasty reply packets (tests/corpus/qwk_reply), replayed
// through the reply reader by every test run, the way qwk_reply_fuzz.cc
// feeds the fuzzer's inputs: whole file in, Next until it ends. The
// sanitizer build catches a read outside the file; the checks here are the
// promises the harness checks, with the file named when one breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/qwk/qwk_reply_reader.h"
#include "tests/fuzz/corpus_files.h"

namespace ks {
namespace {

using fuzz::Contents;
using fuzz::CorpusFiles;

void ExpectCleanText(const std::string& text, const char* field) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127) << field << " holds byte " << int{byte};
  }
  EXPECT_TRUE(text.empty() || text.back() != ' ') << field << " ends in a blank";
}

TEST(QwkReplyCorpusTest, EveryStoredPacketReadsWithinItsPromises) {
  const std::vector<std::filesystem::path> files = CorpusFiles("qwk_reply");
  ASSERT_FALSE(files.empty());
  int with_replies = 0;
  int ending_in_error = 0;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string file = Contents(path);
    QwkReplyReader reader(file);
    const uint64_t blocks = reader.BlockCount();
    EXPECT_EQ(blocks, file.size() / 128);
    uint64_t expected_block = 1;
    QwkReply reply;
    QwkReadResult result;
    int replies = 0;
    while ((result = reader.Next(&reply)) == QwkReadResult::kReply) {
      SCOPED_TRACE("reply at block " + std::to_string(reply.block));
      ++replies;
      ASSERT_LE(static_cast<uint64_t>(replies), blocks) << "more replies than blocks";
      EXPECT_EQ(reply.block, expected_block);
      EXPECT_GE(reply.block_count, 1u);
      EXPECT_LE(reply.block + reply.block_count, blocks);
      ExpectCleanText(reply.to, "To");
      ExpectCleanText(reply.from, "From");
      ExpectCleanText(reply.subject, "Subject");
      size_t characters = 0;
      for (const std::string& line : reply.lines) {
        EXPECT_LE(line.size(), 255u);
        characters += line.size();
      }
      EXPECT_LE(characters, kQwkReplyLinesMax);
      expected_block = reply.block + reply.block_count;
    }
    if (result != QwkReadResult::kEnd) {
      ++ending_in_error;
      EXPECT_EQ(reply.block, expected_block);
    }
    EXPECT_EQ(reader.Next(&reply), QwkReadResult::kEnd) << "the reader goes on after its end";
    if (replies > 0) ++with_replies;
  }
  // The corpus holds both kinds; a replay that read nothing proves nothing.
  EXPECT_GT(with_replies, 0);
  EXPECT_GT(ending_in_error, 0);
}

}  // namespace
}  // namespace ks
