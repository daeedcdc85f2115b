// Feeds arbitrary bytes to the QWK reply reader as a <packet name>.MSG file.
//
// The reader must stop on every input, never read outside it, and keep its
// promises: replies in block order and within the file, header texts free of
// control bytes and trailing blanks, lines of at most 255 characters and no
// more of them than a reply's text may hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "door/qwk/qwk_reply_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckText(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    Require(byte >= 32 && byte != 127);
  }
  Require(text.empty() || text.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  ks::QwkReplyReader reader(file);
  const uint64_t blocks = reader.BlockCount();
  uint64_t expected_block = 1;
  ks::QwkReply reply;
  ks::QwkReadResult result;
  while ((result = reader.Next(&reply)) == ks::QwkReadResult::kReply) {
    Require(reply.block == expected_block);
    Require(reply.block_count >= 1 && reply.block + reply.block_count <= blocks);
    CheckText(reply.to);
    CheckText(reply.from);
    CheckText(reply.subject);
    size_t characters = 0;
    for (const std::string& line : reply.lines) {
      Require(line.size() <= 255);
      characters += line.size();
    }
    Require(characters <= ks::kQwkReplyLinesMax);
    expected_block += reply.block_count;
  }
  if (result != ks::QwkReadResult::kEnd) Require(reply.block == expected_block);
  Require(reader.Next(&reply) == ks::QwkReadResult::kEnd);
  return 0;
}
