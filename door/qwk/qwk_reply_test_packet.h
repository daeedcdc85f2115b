// Builds QWK reply files for tests, as a reader program writes them: blocks
// of 128 bytes padded with blanks, each reply a header block and its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/qwk/qwk_reply_header_rec.h"
#include "door/qwk/qwk_reply_reader.h"

namespace ks::qwktest {

struct TestReply {
  char status = ' ';
  // The ASCII number field; unset: the conference in decimal.
  std::optional<std::string> number_text;
  std::string date;  // MM-DD-YY; empty: blanks
  std::string time;  // HH:MM; empty: blanks
  std::string to = "ALL";
  std::string from = "JOHNNY PUBLIC";
  std::string subject = "HELLO";
  uint16_t conference = 1;
  std::vector<std::string> lines = {"Hello there."};
  // The block count field; unset: the true count.
  std::optional<std::string> count_text;
  // Text bytes written as they are instead of `lines`.
  std::optional<std::string> raw_text;
};

inline std::string Padded(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// The text bytes of `reply`, filled with blanks to whole blocks.
inline std::string TextBlocks(const TestReply& reply) {
  std::string text;
  if (reply.raw_text) {
    text = *reply.raw_text;
  } else {
    for (const std::string& line : reply.lines) text += line + kQwkLineEnd;
  }
  text.resize((text.size() + kQwkBlockSize - 1) / kQwkBlockSize * kQwkBlockSize, ' ');
  return text;
}

inline std::string ReplyBlocks(const TestReply& reply) {
  using R = QwkReplyHeaderRec;
  const std::string text = TextBlocks(reply);
  R header(std::string(kQwkBlockSize, ' '));
  header.Set(R::Status, static_cast<uint8_t>(reply.status));
  header.Set(R::NumberText,
             Padded(reply.number_text.value_or(std::to_string(reply.conference)), 7));
  header.Set(R::Date, Padded(reply.date, 8));
  header.Set(R::Time, Padded(reply.time, 5));
  header.Set(R::To, Padded(reply.to, 25));
  header.Set(R::From, Padded(reply.from, 25));
  header.Set(R::Subject, Padded(reply.subject, 25));
  const std::string count = std::to_string(1 + text.size() / kQwkBlockSize);
  header.Set(R::BlockCountText, Padded(reply.count_text.value_or(count), 6));
  header.Set(R::Conference, reply.conference);
  return std::string(header.view()) + text;
}

// Block 0, the reader's own header: the packet name padded with blanks.
inline std::string ReaderBlock(std::string_view packet = "KOVABBS") {
  return Padded(packet, kQwkBlockSize);
}

inline std::string ReplyFile(const std::vector<TestReply>& replies) {
  std::string file = ReaderBlock();
  for (const TestReply& reply : replies) file += ReplyBlocks(reply);
  return file;
}

}  // namespace ks::qwktest
