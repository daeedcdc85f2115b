#include "common/util/record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ks {
namespace {

TEST(RecordTest, IntegersAreLittleEndianAtTheirOffsets) {
  Record r(12);
  r.Set(WordField{0}, 0xBEEF);
  r.Set(IntField{2}, -2);
  r.Set(LongField{4}, 0x12345678);
  r.Set(ByteField{8}, 0xAB);
  const uint8_t expected[12] = {0xEF, 0xBE, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xAB, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(r.data(), expected, 12));
  EXPECT_EQ(r.Get(WordField{0}), 0xBEEF);
  EXPECT_EQ(r.Get(IntField{2}), -2);
  EXPECT_EQ(r.Get(LongField{4}), 0x12345678);
  r.Set(LongField{4}, -1);
  EXPECT_EQ(r.Get(LongField{4}), -1);
}

TEST(RecordTest, StringLengthByteIsClampedToItsCapacity) {
  // "string of 3": length 200 claims far more than the field holds.
  Record r(8, std::string("\xC8"
                          "abcXYZW",
                          8));
  EXPECT_EQ(r.Get(StrField{0, 3}), "abc");
  // A text field runs to the end of the record at most.
  EXPECT_EQ(r.Get(TextField{0}), "abcXYZW");
  EXPECT_EQ(r.Get(TextField{7}), "");
}

TEST(RecordTest, WritingAStringCutsItAndZeroesTheFieldBehindIt) {
  Record r(8, std::string("\0zzzzzzz", 8));
  r.Set(StrField{1, 4}, "abcdefg");
  EXPECT_EQ(r.view(), std::string_view("\0\x04"
                                       "abcdzz",
                                       8));
  // A shorter text leaves nothing of the longer one; the bytes after the
  // field are not the field's.
  r.Set(StrField{1, 4}, "x");
  EXPECT_EQ(r.view(), std::string_view("\0\x01"
                                       "x\0\0\0zz",
                                       8));
  r.Set(StrField{1, 4}, "");
  EXPECT_EQ(r.view(), std::string_view("\0\0\0\0\0\0zz", 8));
}

TEST(RecordTest, FieldsOutsideTheRecordReadZeroAndAreNotWritten) {
  Record r(3, "abc");
  EXPECT_EQ(r.Get(LongField{1}), 0);
  EXPECT_EQ(r.Get(StrField{1, 5}), "");
  r.Set(LongField{1}, 7);
  r.Set(StrField{2, 4}, "zz");
  EXPECT_EQ(r.view(), "abc");
}

TEST(RecordTest, UnknownBytesSurviveAReadModifyWrite) {
  std::string raw(16, '\x5A');
  Record r(16, raw);
  r.Set(WordField{4}, 1);
  std::string expected = raw;
  expected[4] = 1;
  expected[5] = 0;
  EXPECT_EQ(r.view(), expected);
}

TEST(RecordTest, ShortSourceIsZeroFilled) {
  Record r(4, "ab");
  EXPECT_EQ(r.view(), std::string_view("ab\0\0", 4));
}

// A view of no bytes may point nowhere (a missing part of an input, a
// default view): the record is zero, and the sanitizer build checks that no
// null pointer reaches the copy.
TEST(RecordTest, EmptySourceWithoutDataIsZero) {
  Record r(3, std::string_view());
  EXPECT_EQ(r.view(), std::string_view("\0\0\0", 3));
  r.Set(ByteField{1}, 9);
  r.Assign(std::string_view());
  EXPECT_EQ(r.view(), std::string_view("\0\0\0", 3));
}

TEST(RecordTest, NumberFieldsOfEachWidthHoldTheirRangeAndClamp) {
  struct Case {
    NumberField field;
    int64_t written;
    int64_t read;
    std::string_view bytes;
  } cases[] = {
      {{1, 2, false}, 70000, 65535, std::string_view("\0\xFF\xFF\0\0\0", 6)},
      {{1, 2, false}, -3, 0, std::string_view("\0\0\0\0\0\0", 6)},
      {{1, 2, true}, -2, -2, std::string_view("\0\xFE\xFF\0\0\0", 6)},
      {{1, 2, true}, 40000, 32767, std::string_view("\0\xFF\x7F\0\0\0", 6)},
      {{1, 4, true}, 70001, 70001, std::string_view("\0\x71\x11\x01\0\0", 6)},
      {{1, 4, true}, int64_t{1} << 40, 2147483647, std::string_view("\0\xFF\xFF\xFF\x7F\0", 6)},
      {{1, 1, false}, 300, 255, std::string_view("\0\xFF\0\0\0\0", 6)},
      {{5, 4, true}, 7, 0, std::string_view("\0\0\0\0\0\0", 6)},  // does not fit: not written
      {{kAbsent, 2, false}, 7, 0, std::string_view("\0\0\0\0\0\0", 6)},
  };
  for (const Case& c : cases) {
    Record r(6);
    r.Set(c.field, c.written);
    EXPECT_EQ(r.Get(c.field), c.read) << c.written;
    EXPECT_EQ(r.view(), c.bytes) << c.written;
  }
}

}  // namespace
}  // namespace ks
