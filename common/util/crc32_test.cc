/*
 * Pins the CRC table, the bare register and the text hash to fixed values, so that a change that
 * would break stored records fails here.
 */
#include "common/util/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(Crc32Test, TableIsTheStandardReflectedTable) {
  EXPECT_EQ(crc32::kTable[0], 0x00000000u);
  EXPECT_EQ(crc32::kTable[1], 0x77073096u);
  EXPECT_EQ(crc32::kTable[128], 0xEDB88320u);
  EXPECT_EQ(crc32::kTable[255], 0x2D02EF8Du);
}

TEST(Crc32Test, RegisterIsNeverInverted) {
  // The standard check value of "123456789" is CBF43926h after inversion.
  EXPECT_EQ(crc32::Update("123456789", crc32::kInitial), ~0xCBF43926u);
  EXPECT_EQ(TextBlockCrc("abc"), 0xCADBBE3Du);
  // With no bytes the register keeps its starting value.
  EXPECT_EQ(TextBlockCrc(""), 0xFFFFFFFFu);
}

TEST(Crc32Test, TextHashRunsOverTheLengthByteAndKeepsTheLowByte) {
  uint32_t crc = crc32::kInitial;
  // The literal is in two pieces because "\x03abc" would read a, b and c as further hex digits.
  for (char c : std::string("\x03"
                            "abc"))
    crc = crc32::Update(static_cast<uint8_t>(c), crc);
  // The low byte DDh, repeated four times, is the hash expected for "abc" below.
  EXPECT_EQ(crc, 0x066B17DDu);

  struct Case {
    std::string text;
    uint32_t hash;
  };
  const Case cases[] = {
      {"abc", 0xDDDDDDDDu},
      {"", 0x72727272u},
      // A string holds 255 characters: the rest is not hashed.
      {std::string(300, 'x'), TextHash(std::string(255, 'x'))},
  };
  for (const Case& c : cases) EXPECT_EQ(TextHash(c.text), c.hash) << c.text.size();
}

}  // namespace
}  // namespace ks
