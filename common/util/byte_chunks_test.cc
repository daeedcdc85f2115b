#include "common/util/byte_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/fixture/random.h"

namespace ks {
namespace {

using fixture::Random;

#if KOVASEND_VECTOR_BYTES

// Bytes of every value, or mostly a few letters (so that parts occur, often
// near the ends and across chunk boundaries).
std::string RandomBytes(Random& random, size_t length) {
  std::string bytes(length, '\0');
  const bool any = random.Percent(30);
  for (char& c : bytes) {
    c = any ? static_cast<char>(random.Below(256)) : "abAB z\0\xE3"[random.Below(8)];
  }
  return bytes;
}

// Text in a buffer with room for the chunked routines' reach past its end.
struct Padded {
  explicit Padded(std::string_view text) : bytes(std::string(text) + RandomTail()) {}
  std::string_view view(size_t length) const { return std::string_view(bytes).substr(0, length); }
  static std::string RandomTail() { return std::string(2 * kByteChunk, '\xAA'); }
  std::string bytes;
};

TEST(ByteChunksTest, UpperAsciiIsThePlainOne) {
  Random random(1);
  for (int n = 0; n < 20000; ++n) {
    const std::string text = RandomBytes(random, random.Below(70));
    const Padded in(text);
    std::string vector_out(ChunkedLength(text.size()) + kByteChunk, '#');
    std::string plain_out(text.size(), '#');
    vector_bytes::UpperAscii(in.bytes.data(), text.size(), vector_out.data());
    plain_bytes::UpperAscii(text.data(), text.size(), plain_out.data());
    ASSERT_EQ(vector_out.substr(0, text.size()), plain_out) << n;
    // Nothing beyond the chunks it may write.
    ASSERT_EQ(vector_out.substr(ChunkedLength(text.size())), std::string(kByteChunk, '#'));
  }
}

TEST(ByteChunksTest, OccursIsThePlainOne) {
  Random random(2);
  for (int n = 0; n < 50000; ++n) {
    const std::string text = RandomBytes(random, random.Below(80));
    std::string part;
    if (random.Percent(50) && !text.empty()) {
      // A piece of the text, sometimes changed in its last character.
      const uint32_t at = random.Below(static_cast<uint32_t>(text.size()));
      part = text.substr(at, random.Below(static_cast<uint32_t>(text.size() - at)) + 1);
      if (random.Percent(30)) part.back() = static_cast<char>(part.back() ^ 1);
    } else {
      part = RandomBytes(random, random.Below(4));
    }
    const Padded in(text);
    ASSERT_EQ(vector_bytes::Occurs(part, in.view(text.size())), plain_bytes::Occurs(part, text))
        << n << " part of " << part.size() << " in " << text.size();
  }
}

TEST(ByteChunksTest, BlankFilledIsThePlainOne) {
  Random random(3);
  for (int n = 0; n < 20000; ++n) {
    const std::string text = RandomBytes(random, random.Below(50));
    const bool upper = random.Percent(50);
    const Padded in(text);
    char vector_out[2 * kByteChunk];
    char plain_out[2 * kByteChunk];
    vector_bytes::BlankFilled(in.view(text.size()), upper, vector_out);
    plain_bytes::BlankFilled(text, upper, plain_out);
    ASSERT_EQ(std::string_view(vector_out, sizeof vector_out),
              std::string_view(plain_out, sizeof plain_out))
        << n;
  }
}

#endif

// The plain ones as the program's texts say: ASCII letters only are
// upper-cased, a text is cut to 32 and filled with blanks.
TEST(ByteChunksTest, PlainOnesDoWhatTheySay) {
  char out[2 * kByteChunk];
  plain_bytes::UpperAscii("az AZ \x84\xE1{}@[", 12, out);
  EXPECT_EQ(std::string_view(out, 12), "AZ AZ \x84\xE1{}@[");
  plain_bytes::BlankFilled("mixed Case", true, out);
  EXPECT_EQ(std::string_view(out, sizeof out), "MIXED CASE                      ");
  plain_bytes::BlankFilled(std::string(40, 'x'), false, out);
  EXPECT_EQ(std::string_view(out, sizeof out), std::string(32, 'x'));
  EXPECT_TRUE(plain_bytes::Occurs("ab", "xxab"));
  EXPECT_FALSE(plain_bytes::Occurs("", "xxab"));
  EXPECT_FALSE(plain_bytes::Occurs("abc", "ab"));
}

}  // namespace
}  // namespace ks
