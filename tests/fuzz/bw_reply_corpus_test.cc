// The stored seeds of the Blue Wave readers (tests/corpus/bw_upl_reader,
// bw_pdq_reader, bw_reply_text), replayed through the readers by every test
// run the way their fuzz targets feed them. The sanitizer build catches a
// read outside an input; the checks here are the readers' promises, with
// the file named when one breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/bluewave/bw_pdq_reader.h"
#include "door/bluewave/bw_reply_text.h"
#include "door/bluewave/bw_upl_reader.h"
#include "door/bluewave/bw_upl_rec.h"
#include "tests/fuzz/corpus_files.h"

namespace ks {
namespace {

using fuzz::Contents;
using fuzz::CorpusFiles;

bool Printable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

TEST(BwReplyCorpusTest, EveryStoredReplyListReadsWithinItsPromises) {
  int refused = 0;
  int with_replies = 0;
  for (const std::filesystem::path& path : CorpusFiles("bw_upl_reader")) {
    SCOPED_TRACE(path.filename().string());
    const std::string file = Contents(path);
    QwkReplyBytes source(file);
    UplReader reader(source);
    if (reader.check() != UplCheck::kReplies && reader.check() != UplCheck::kHeaderOnly) ++refused;
    if (reader.ReplyCount() > 0) ++with_replies;
    if (reader.check() == UplCheck::kReplies) {
      EXPECT_LE(reader.header_length() + reader.ReplyCount() * reader.record_length(), file.size());
    }
    for (uint64_t i = 0; i < reader.ReplyCount(); ++i) {
      const UplReply reply = reader.Reply(i);
      EXPECT_TRUE(Printable(reply.from) && Printable(reply.to) && Printable(reply.subject));
      EXPECT_LE(reply.subject.size(), 36u);
      if (PlainTextFileName(reply.text_file_name)) {
        EXPECT_EQ(reply.text_file_name.find(".."), std::string::npos);
        EXPECT_EQ(reply.text_file_name.find_first_of("/\\:"), std::string::npos);
      }
    }
  }
  // The seeds hold both kinds, so the replay reads records as well.
  EXPECT_GE(refused, 4);
  EXPECT_GE(with_replies, 5);
}

TEST(BwReplyCorpusTest, EveryStoredConfigurationAndTextReadsWithinItsPromises) {
  for (const std::filesystem::path& path : CorpusFiles("bw_pdq_reader")) {
    SCOPED_TRACE(path.filename().string());
    const std::string file = Contents(path);
    const std::optional<OfflineConfig> config = ReadOfflineConfig(file);
    EXPECT_EQ(config.has_value(), file.size() >= 678);
    if (!config) continue;
    for (const std::string& keyword : config->keywords) EXPECT_LE(keyword.size(), 20u);
    EXPECT_TRUE(Printable(config->password));
    if (config->area_tags) {
      for (const std::string& tag : *config->area_tags) EXPECT_LE(tag.size(), 8u);
    }
  }
  for (const std::filesystem::path& path : CorpusFiles("bw_reply_text")) {
    SCOPED_TRACE(path.filename().string());
    for (const std::string& line : SplitReplyText(Contents(path))) {
      EXPECT_LE(line.size(), 255u);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ks
