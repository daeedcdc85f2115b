// The scan's fast ways of reading headers held to the record codec
// (MsgHeaderRec, RecordFile): HeaderBytes in place, MessageNames' upper-cased
// fields, and the HeaderStream and HeaderStretch readers over whole and
// truncated files. On random records, on hostile ones (length bytes past
// their fields) and on files cut anywhere, they give the codec's fields and
// records, or refuse what it refuses.
#include "common/host/msg_header_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/host/msg_header_stream.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"
#include "common/util/text.h"
#include "door/scan/scan_classify.h"
#include "tests/fixture/random.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::Random;

constexpr StrField kFrom = MsgHeaderRec::InSender(MsgPartyRec::ShownName);
constexpr StrField kTo = MsgHeaderRec::InRecipient(MsgPartyRec::ShownName);
constexpr StrField kTexts[] = {kFrom, kTo, MsgHeaderRec::Subject};

// A header of random bytes; its string fields' length bytes now and then
// at the capacity, just past it, or anywhere up to 255.
MsgHeaderRec RandomHeader(Random& random) {
  std::string bytes(MsgHeaderRec::kSize, '\0');
  for (char& c : bytes) c = static_cast<char>(random.Below(256));
  MsgHeaderRec header(bytes);
  for (StrField field : kTexts) {
    const uint32_t kind = random.Below(4);
    const uint32_t length = kind == 0   ? static_cast<uint32_t>(field.capacity)
                            : kind == 1 ? static_cast<uint32_t>(field.capacity) + 1
                            : kind == 2 ? random.Below(static_cast<uint32_t>(field.capacity))
                                        : random.Below(256);
    header.Set(ByteField{field.offset}, static_cast<uint8_t>(length));
  }
  return header;
}

// The fields the scan reads, through the codec and through HeaderBytes.
void ExpectSameFields(const MsgHeaderRec& rec, const HeaderBytes& fast, int n) {
  EXPECT_EQ(fast.PostedAt(), rec.Get(MsgHeaderRec::PostedAt)) << n;
  EXPECT_EQ(fast.TextStart(), rec.Get(MsgHeaderRec::TextStart)) << n;
  EXPECT_EQ(fast.TextLength(), rec.Get(MsgHeaderRec::TextLength)) << n;
  for (uint8_t bit = 1; bit != 0; bit = static_cast<uint8_t>(bit << 1))
    EXPECT_EQ(fast.HasStatus(bit), rec.HasStatus(bit)) << n;
  EXPECT_EQ(fast.From(), rec.Get(kFrom)) << n;
  EXPECT_EQ(fast.To(), rec.Get(kTo)) << n;
  EXPECT_EQ(fast.Subject(), rec.Get(MsgHeaderRec::Subject)) << n;
  EXPECT_EQ(IsNewMessage(fast, 0), IsNewMessage(rec, 0)) << n;
}

TEST(HeaderBytesTest, ReadsTheCodecsFieldsOfRandomAndHostileHeaders) {
  Random random(326);
  for (int n = 0; n < 3000; ++n) {
    const MsgHeaderRec rec = RandomHeader(random);
    // In place in a larger block, as the readers give it, and alone.
    const std::string block = std::string(rec.view()) + std::string(300, '\xFF');
    ExpectSameFields(rec, HeaderBytes(block), n);
    const std::string alone(rec.view());
    const HeaderBytes fast(alone);
    ExpectSameFields(rec, fast, n);
    EXPECT_EQ(fast.bytes(), rec.view());
    // No text reaches outside its field, whatever its length byte.
    for (StrField field : kTexts) {
      const std::string_view text = field.offset == kFrom.offset ? fast.From()
                                    : field.offset == kTo.offset ? fast.To()
                                                                 : fast.Subject();
      EXPECT_EQ(text.data(), alone.data() + field.offset + 1);
      EXPECT_LE(text.size(), field.capacity);
    }
  }
}

TEST(HeaderBytesTest, AViewShorterThanAHeaderIsNoHeader) {
  Random random(7);
  const MsgHeaderRec rec = RandomHeader(random);
  const MsgHeaderRec none;
  for (size_t length : {size_t{0}, size_t{1}, size_t{250}, MsgHeaderRec::kSize - 1}) {
    const std::string cut(rec.view().substr(0, length));
    const HeaderBytes fast(cut);
    ExpectSameFields(none, fast, static_cast<int>(length));
    EXPECT_EQ(fast.bytes(), none.view());
  }
}

TEST(HeaderBytesTest, MessageNamesAreTheCodecsFieldsUpperCased) {
  Random random(11);
  CallerMatch plain;
  CallerMatch searching;
  searching.keywords = {"X"};
  MessageNames names;
  for (int n = 0; n < 3000; ++n) {
    const MsgHeaderRec rec = RandomHeader(random);
    const std::string bytes(rec.view());
    names.Take(HeaderBytes(bytes), plain);
    EXPECT_EQ(names.from, rec.Get(kFrom));
    EXPECT_EQ(names.to, rec.Get(kTo));
    EXPECT_EQ(names.subject, rec.Get(MsgHeaderRec::Subject));
    names.Take(HeaderBytes(bytes), searching);
    const std::string from = UpperCase(rec.Get(kFrom));
    const std::string to = UpperCase(rec.Get(kTo));
    const std::string subject = UpperCase(rec.Get(MsgHeaderRec::Subject));
    EXPECT_EQ(names.upper_from, from) << n;
    EXPECT_EQ(names.upper_to, to) << n;
    EXPECT_EQ(names.upper_subject, subject) << n;
    const char separator = MessageNames::kSeparator;
    EXPECT_EQ(names.upper_all, from + separator + to + separator + subject) << n;
  }
}

// A header file of `records` random headers and `tail` bytes of one more.
class HeaderFileTest : public ::testing::Test {
 protected:
  void Write(Random& random, uint32_t records, size_t tail) {
    bytes_.clear();
    for (uint32_t r = 0; r < records; ++r) bytes_ += RandomHeader(random).view();
    bytes_ += std::string(RandomHeader(random).view().substr(0, tail));
    ASSERT_EQ(platform::WriteWholeFile({}, path(), bytes_), 0);
  }
  std::string path() const { return dir_.path() + "BASE.HDR"; }

  // The records the codec reads, in order, and where it stops.
  std::vector<MsgHeaderRec> CodecRecords() {
    std::vector<MsgHeaderRec> records;
    RecordFile file(MsgHeaderRec::kSize);
    EXPECT_EQ(file.OpenNative(path(), platform::OpenMode::kRead), 0);
    uint64_t count = 0;
    EXPECT_EQ(file.Count(&count), 0);
    for (uint64_t n = 0;; ++n) {
      MsgHeaderRec rec;
      if (file.Read(n, &rec) != 0) break;
      records.push_back(rec);
    }
    EXPECT_EQ(records.size(), count);
    file.Close();
    return records;
  }

  fixture::TempDir dir_;
  std::string bytes_;
};

TEST_F(HeaderFileTest, StreamAndStretchReadTheCodecsRecordsOfCutFiles) {
  Random random(1024);
  struct Case {
    uint32_t records;
    size_t tail;
  };
  const Case cases[] = {
      {0, 0},   {0, 1},    {0, 325},   {1, 0},    {1, 200},
      {3, 325}, {1023, 0}, {1024, 17}, {1025, 0}, {2100, 325},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records and " << c.tail << " bytes");
    Write(random, c.records, c.tail);
    const std::vector<MsgHeaderRec> codec = CodecRecords();
    ASSERT_EQ(codec.size(), c.records);

    HeaderStream stream;
    ASSERT_EQ(stream.Open({}, path()), 0);
    EXPECT_EQ(stream.count(), codec.size());
    std::string_view header;
    size_t n = 0;
    while (stream.Next(&header)) {
      ASSERT_LT(n, codec.size());
      EXPECT_EQ(header, codec[n].view());
      ExpectSameFields(codec[n], HeaderBytes(header), static_cast<int>(n));
      ++n;
    }
    EXPECT_EQ(n, codec.size());
    EXPECT_EQ(stream.error(), 0);
    stream.Close();

    // Stretches anywhere, up to and past the end of the file.
    HeaderStretch stretch;
    for (int k = 0; k < 12; ++k) {
      const uint32_t first = random.Below(c.records + 3);
      const uint32_t count = random.Between(1, 1100);
      stretch.Read(path(), first, count);
      const uint32_t expected =
          first >= c.records ? 0 : std::min<uint32_t>(count, c.records - first);
      ASSERT_EQ(stretch.count(), expected) << first << " " << count;
      EXPECT_EQ(stretch.ended(), expected < count);
      for (uint32_t i = 0; i < stretch.count(); ++i)
        ASSERT_EQ(stretch[i].bytes(), codec[first + i].view()) << first + i;
    }
  }
}

// A file cut short after it was counted: the stream ends at the last whole
// header, as the codec does, and says why; a stretch ends there too.
TEST_F(HeaderFileTest, AFileCutShortSinceItWasCountedEndsAtItsLastWholeHeader) {
  Random random(5);
  Write(random, 1500, 0);
  HeaderStream stream;
  ASSERT_EQ(stream.Open({}, path()), 0);
  ASSERT_EQ(stream.count(), 1500u);
  const size_t kept = 1100 * MsgHeaderRec::kSize + 100;
  ASSERT_EQ(platform::WriteWholeFile({}, path(), bytes_.substr(0, kept)), 0);
  const std::vector<MsgHeaderRec> codec = CodecRecords();
  ASSERT_EQ(codec.size(), 1100u);
  std::string_view header;
  uint32_t n = 0;
  while (stream.Next(&header)) EXPECT_EQ(header, codec[n++].view());
  EXPECT_EQ(n, 1100u);
  EXPECT_EQ(stream.error(), 100);

  HeaderStretch stretch;
  stretch.Read(path(), 1000, 512);
  EXPECT_EQ(stretch.count(), 100u);
  EXPECT_TRUE(stretch.ended());
  stretch.Read(dir_.path() + "MISSING.HDR", 0, 10);
  EXPECT_EQ(stretch.count(), 0u);
  EXPECT_TRUE(stretch.ended());
}

}  // namespace
}  // namespace ks
