#include "door/qwk/qwk_reply_reader.h"

#include <algorithm>

#include "common/host/msg_stored_line.h"

namespace ks {

namespace {

bool IsPadding(char c) { return c == ' ' || c == '\0'; }

std::string_view TrimPadding(std::string_view text) {
  while (!text.empty() && IsPadding(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsPadding(text.back())) text.remove_suffix(1);
  return text;
}

// The value of a decimal field padded with blanks or NUL bytes; nothing when
// it holds anything else, no digit at all, or more than `maximum`.
std::optional<uint32_t> DecimalField(std::string_view bytes, uint32_t maximum) {
  std::string_view digits = TrimPadding(bytes);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > maximum) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::string QwkFieldText(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> SplitQwkText(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t end = text.find(kQwkLineEnd); end != std::string_view::npos;
       end = text.find(kQwkLineEnd)) {
    std::string_view line = text.substr(0, end);
    do {
      lines.emplace_back(line.substr(0, kStoredLineMax));
      line.remove_prefix(std::min(line.size(), kStoredLineMax));
    } while (!line.empty());
    text.remove_prefix(end + 1);
  }
  return lines;
}

QwkReadResult QwkReplyReader::Next(QwkReply* reply) {
  if (ended_ || next_block_ >= BlockCount()) {
    ended_ = true;
    return QwkReadResult::kEnd;
  }
  *reply = QwkReply();
  reply->block = next_block_;
  const QwkReplyHeaderRec header(file_.substr(next_block_ * kQwkBlockSize, kQwkBlockSize));

  const std::optional<uint32_t> count =
      DecimalField(header.Get(QwkReplyHeaderRec::BlockCountText), 999999);
  if (!count || *count < 1) {
    ended_ = true;
    return QwkReadResult::kBadBlockCount;
  }
  reply->block_count = *count;
  if (*count > BlockCount() - next_block_) {
    ended_ = true;
    return QwkReadResult::kPastEnd;
  }

  reply->status = static_cast<char>(header.Get(QwkReplyHeaderRec::Status));
  reply->to = QwkFieldText(header.Get(QwkReplyHeaderRec::To));
  reply->from = QwkFieldText(header.Get(QwkReplyHeaderRec::From));
  reply->subject = QwkFieldText(header.Get(QwkReplyHeaderRec::Subject));
  reply->date = header.Get(QwkReplyHeaderRec::Date);
  reply->time = header.Get(QwkReplyHeaderRec::Time);
  reply->conference = header.Get(QwkReplyHeaderRec::Conference);
  std::optional<uint32_t> number = DecimalField(header.Get(QwkReplyHeaderRec::NumberText), 65535);
  if (number) reply->number_field = static_cast<uint16_t>(*number);

  const uint64_t text_start = (next_block_ + 1) * kQwkBlockSize;
  reply->lines = SplitQwkText(file_.substr(text_start, (*count - 1) * kQwkBlockSize));
  next_block_ += *count;
  return QwkReadResult::kReply;
}

}  // namespace ks
