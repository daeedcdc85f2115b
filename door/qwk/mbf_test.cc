#include "door/qwk/mbf.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(MbfTest, KnownEncodings) {
  struct Case {
    uint32_t value;
    MbfSingle bytes;
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},        {1, {0x00, 0x00, 0x00, 0x81}},
      {2, {0x00, 0x00, 0x00, 0x82}},  // the first message's header block
      {3, {0x00, 0x00, 0x40, 0x82}},        {5, {0x00, 0x00, 0x20, 0x83}},
      {100, {0x00, 0x00, 0x48, 0x87}},      {255, {0x00, 0x00, 0x7F, 0x88}},
      {0xFFFFFF, {0xFF, 0xFF, 0x7F, 0x98}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeMbfSingle(c.value), c.bytes) << c.value;
}

TEST(MbfTest, RoundTripsWithinThePrecision) {
  for (uint32_t v : {1u, 2u, 7u, 128u, 129u, 65535u, 65536u, 1000001u, 0xFFFFFFu}) {
    EXPECT_EQ(DecodeMbfSingle(EncodeMbfSingle(v)), v) << v;
  }
  // Beyond 24 binary digits the low digits are lost, not the high ones.
  EXPECT_EQ(DecodeMbfSingle(EncodeMbfSingle(0x1000001u)), 0x1000000u);
  EXPECT_EQ(EncodeMbfSingle(0xFFFFFFFFu)[3], 128 + 32);
}

}  // namespace
}  // namespace ks
