// The QWK writer's fast paths held to the codec: header blocks built in
// place from headers read in place (QwkHeaderBuilder on HeaderBytes) against
// the same block set field by field through the record codec, and texts read
// through the window and converted in one copy (TextWindow, AddStoredText)
// against ReadMessageText's lines put in one by one. On random headers,
// hostile ones (length bytes past their fields, texts starting before the
// file or reaching past it) and stored lines whose last length byte runs
// past the text, both give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/host/msg_read.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "common/util/date_time.h"
#include "common/util/text.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_message_buffer.h"
#include "door/qwk/text_window.h"
#include "tests/fixture/random.h"
#include "tests/fixture/temp_dir.h"

namespace ks {
namespace {

using fixture::Random;

constexpr StrField kFrom = MsgHeaderRec::InSender(MsgPartyRec::ShownName);
constexpr StrField kTo = MsgHeaderRec::InRecipient(MsgPartyRec::ShownName);

MsgHeaderRec RandomHeader(Random& random) {
  std::string bytes(MsgHeaderRec::kSize, '\0');
  for (char& c : bytes) c = static_cast<char>(random.Below(256));
  MsgHeaderRec header(bytes);
  for (StrField field : {kFrom, kTo, MsgHeaderRec::Subject}) {
    const uint32_t length = random.Percent(50)
                                ? random.Below(256)
                                : random.Below(static_cast<uint32_t>(field.capacity));
    header.Set(ByteField{field.offset}, static_cast<uint8_t>(length));
  }
  // Dates of every kind, before 1970 too.
  if (random.Percent(80))
    header.Set(MsgHeaderRec::PostedAt, static_cast<int32_t>(random.Next() >> 34));
  return header;
}

std::string Fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string Printed(const char* format, int a, int b, int c = 0) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The header block as the format describes it, through the codec's Get and
// Set alone.
QwkHeaderRec CodecQwkHeader(const MsgHeaderRec& header, char status, uint32_t number,
                            uint16_t conference) {
  QwkHeaderRec qwk;
  qwk.Set(BytesField{0, 125}, std::string(125, ' '));
  qwk.Set(QwkHeaderRec::Status, std::string(1, status));
  qwk.Set(QwkHeaderRec::Number, Fitted(std::to_string(number), 7));
  const DateTimeFields t = SplitSeconds(header.Get(MsgHeaderRec::PostedAt));
  qwk.Set(QwkHeaderRec::Date, Printed("%02d-%02d-%02d", t.month, t.day, t.year % 100));
  qwk.Set(QwkHeaderRec::Time, Printed("%02d:%02d", t.hour, t.minute));
  qwk.Set(QwkHeaderRec::To, Fitted(UpperCase(header.Get(kTo)), 25));
  qwk.Set(QwkHeaderRec::From, Fitted(UpperCase(header.Get(kFrom)), 25));
  qwk.Set(QwkHeaderRec::Subject, Fitted(header.Get(MsgHeaderRec::Subject), 25));
  qwk.Set(QwkHeaderRec::Active, QwkHeaderRec::kActive);
  qwk.Set(QwkHeaderRec::Conference, conference);
  return qwk;
}

TEST(QwkFastPathTest, HeaderBlocksAreTheCodecsOnRandomAndHostileHeaders) {
  Random random(128);
  // One builder for the whole run, as a writer has: its kept date and
  // shared bytes must never leak from one header into the next.
  QwkHeaderBuilder builder;
  for (int n = 0; n < 5000; ++n) {
    const MsgHeaderRec header = RandomHeader(random);
    const char status =
        random.Percent(50) ? QwkHeaderRec::kBaseMessage : QwkHeaderRec::kPrivateMail;
    const uint32_t number = static_cast<uint32_t>(random.Next() >> random.Below(33));
    const uint16_t conference = static_cast<uint16_t>(random.Percent(20) ? 0 : random.Next());
    // In place in a block of headers, as the stretches read them.
    const std::string block = std::string(header.view()) + std::string(header.view());
    const QwkHeaderRec& fast = builder.Build(HeaderBytes(block), status, number, conference);
    ASSERT_EQ(fast.view(), CodecQwkHeader(header, status, number, conference).view()) << n;
  }
}

// The message buffer's bytes for a text put in line by line.
std::string ByLines(const std::vector<std::string>& lines) {
  QwkMessageBuffer buffer;
  buffer.BeginMessage();
  for (const std::string& line : lines) buffer.AddLine(line);
  QwkHeaderRec header;
  buffer.EndMessage(&header);
  return std::string(buffer.bytes());
}

std::string Converted(std::string_view stored) {
  QwkMessageBuffer buffer;
  buffer.BeginMessage();
  buffer.AddStoredText(stored);
  QwkHeaderRec header;
  buffer.EndMessage(&header);
  return std::string(buffer.bytes());
}

// Stored lines of any length, the last length byte now and then running
// past the end.
std::string RandomStored(Random& random) {
  std::string stored;
  const uint32_t lines = random.Below(12);
  for (uint32_t k = 0; k < lines; ++k) {
    std::string line(random.Percent(10) ? 255 : random.Below(90), 'x');
    for (char& c : line) c = static_cast<char>(random.Below(256));
    AppendStoredLine(&stored, line);
  }
  if (random.Percent(30) && !stored.empty())
    stored.resize(random.Below(static_cast<uint32_t>(stored.size())));
  if (random.Percent(10)) stored.push_back(static_cast<char>(random.Between(1, 255)));
  return stored;
}

TEST(QwkFastPathTest, StoredTextIsConvertedAsItsParsedLines) {
  Random random(255);
  for (int n = 0; n < 5000; ++n) {
    const std::string stored = RandomStored(random);
    ASSERT_EQ(Converted(stored), ByLines(ParseStoredLines(stored).lines)) << n;
  }
}

// A .DAT of random texts and headers pointing into it, past it, before it
// and across it, read in file order, backwards and anywhere.
TEST(QwkFastPathTest, TextsThroughTheWindowAreTheLinesReadMessageTextReads) {
  Random random(1 << 20);
  fixture::TempDir dir;
  const std::string path = dir.path() + "BASE.DAT";
  std::string dat;
  std::vector<MsgHeaderRec> headers;
  for (int n = 0; n < 3000; ++n) {
    MsgHeaderRec header;
    const std::string stored = RandomStored(random);
    int32_t start = static_cast<int32_t>(dat.size() + 1);
    uint16_t length = static_cast<uint16_t>(stored.size());
    dat += stored;
    if (random.Percent(1)) dat.append(random.Below(3 << 19), '\x01');  // far ahead
    switch (random.Below(12)) {
      case 0:
        start = 0;
        break;
      case 1:
        start = -static_cast<int32_t>(random.Below(100));
        break;
      case 2:
        length = static_cast<uint16_t>(random.Next());
        break;  // past the end, often
      case 3:
        start = static_cast<int32_t>(random.Below(static_cast<uint32_t>(dat.size() + 10)));
        break;
      case 4:
        start = static_cast<int32_t>(random.Next() >> 33);
        break;  // past the file
      default:
        break;
    }
    header.Set(MsgHeaderRec::TextStart, start);
    header.Set(MsgHeaderRec::TextLength, length);
    headers.push_back(header);
  }
  ASSERT_EQ(platform::WriteWholeFile({}, path, dat), 0);
  std::vector<size_t> order(headers.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<size_t> backwards(order.rbegin(), order.rend());
  std::vector<size_t> anywhere;
  for (int k = 0; k < 1000; ++k)
    anywhere.push_back(random.Below(static_cast<uint32_t>(headers.size())));

  platform::File dat_file;
  ASSERT_EQ(dat_file.OpenNative(path, platform::OpenMode::kRead), 0);
  TextWindow window;
  size_t reads = 0;
  size_t with_text = 0;
  for (const std::vector<size_t>* run : {&order, &backwards, &anywhere}) {
    ASSERT_EQ(window.Open({}, path), 0);
    for (size_t i : *run) {
      std::vector<std::string> lines;
      ASSERT_EQ(ReadMessageText(dat_file, headers[i], &lines), 0);
      std::string_view text;
      ASSERT_EQ(window.Read(headers[i], &text), 0);
      ASSERT_EQ(Converted(text), ByLines(lines)) << i;
      ++reads;
      if (!lines.empty()) ++with_text;
      const HeaderBytes in_place(headers[i].view());
      ASSERT_EQ(window.Read(in_place.TextStart(), in_place.TextLength(), &text), 0);
      ASSERT_EQ(Converted(text), ByLines(lines)) << i;
    }
    window.Close();
  }
  dat_file.Close();
  // Most texts are sound: the comparison is not one of empty texts.
  EXPECT_GT(with_text, reads / 2);
}

}  // namespace
}  // namespace ks
