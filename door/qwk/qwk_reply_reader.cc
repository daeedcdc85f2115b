/*
 * Walks the whole blocks of a reply file and turns each header, with the text blocks behind it,
 * into one QwkReply. Next checks the block count before it uses the other fields, then feeds the
 * text in pieces to a LineSplitter, whose lines become the reply's. ended_ is set on an error or
 * at the end and keeps every later call at kEnd. SplitQwkText runs the same splitter over text
 * already in memory.
 */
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
  // The limit is checked after each digit, so the value cannot overflow however many digits come.
  // Leading zeros do no harm: "0000007" gives 7.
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
    // Where char is signed, bytes from 128 up would compare as negative and be dropped as control
    // bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

namespace {

// Splits text into lines as it comes, piece by piece.
class LineSplitter {
 public:
  void Add(std::string_view text) {
    for (size_t end = text.find(kQwkLineEnd); end != std::string_view::npos;
         end = text.find(kQwkLineEnd)) {
      // A line may start in one piece and end in the next: "ab", then "c", E3h and "d", emits
      // "abc" and keeps "d" pending.
      pending_.append(text.substr(0, end));
      Emit(pending_);
      pending_.clear();
      text.remove_prefix(end + 1);
    }
    pending_.append(text);
  }
  // The lines hold more than a reply's text may.
  bool Full() const { return characters_ + pending_.size() > kQwkReplyTextMax; }
  // The lines, with the bytes after the last line end as the last line
  // unless they are all filling.
  std::vector<std::string> Finish() {
    // Only the end is trimmed, so an indented last line keeps its leading blanks. The view points
    // into pending_, which is therefore cleared only after Emit.
    std::string_view rest = pending_;
    while (!rest.empty() && IsPadding(rest.back())) rest.remove_suffix(1);
    if (!rest.empty()) Emit(rest);
    pending_.clear();
    return std::move(lines_);
  }

 private:
  void Emit(std::string_view line) {
    characters_ += line.size();
    // The body runs once even for an empty line, which must be kept. 600 characters give 255, 255
    // and 90; 510 give two lines and no empty third.
    do {
      lines_.emplace_back(line.substr(0, kStoredLineMax));
      line.remove_prefix(std::min(line.size(), kStoredLineMax));
    } while (!line.empty());
  }

  std::vector<std::string> lines_;
  std::string pending_;  // after the last line end
  size_t characters_ = 0;
};

}  // namespace

std::vector<std::string> SplitQwkText(std::string_view text) {
  LineSplitter splitter;
  splitter.Add(text);
  return splitter.Finish();
}

void QwkReplyBytes::Read(uint64_t offset, char* buffer, size_t length) {
  std::copy_n(bytes_.data() + offset, length, buffer);
}

QwkReplyReader::QwkReplyReader(QwkReplySource& source)
    : source_(&source), blocks_(source.Size() / kQwkBlockSize) {}

// bytes_ is declared before source_, so it exists when source_ takes its address.
QwkReplyReader::QwkReplyReader(std::string_view file)
    : bytes_(std::make_unique<QwkReplyBytes>(file)),
      source_(bytes_.get()),
      blocks_(file.size() / kQwkBlockSize) {}

QwkReadResult QwkReplyReader::Next(QwkReply* reply) {
  if (ended_ || next_block_ >= BlockCount()) {
    ended_ = true;
    return QwkReadResult::kEnd;
  }
  *reply = QwkReply();
  reply->block = next_block_;
  piece_.resize(kQwkBlockSize);
  source_->Read(next_block_ * kQwkBlockSize, piece_.data(), kQwkBlockSize);
  const QwkReplyHeaderRec header(piece_);

  const std::optional<uint32_t> count =
      DecimalField(header.Get(QwkReplyHeaderRec::BlockCountText), 999999);
  if (!count || *count < 1) {
    ended_ = true;
    return QwkReadResult::kBadBlockCount;
  }
  reply->block_count = *count;
  // next_block_ is below BlockCount() here, so the subtraction cannot wrap. With 5 blocks and the
  // header at 3, a count of 2 fits and 3 does not.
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

  LineSplitter splitter;
  const uint64_t text_end = (next_block_ + *count) * kQwkBlockSize;
  // Full is asked before each piece, so the lines pass kQwkReplyTextMax by at most one piece.
  for (uint64_t at = (next_block_ + 1) * kQwkBlockSize; at < text_end && !splitter.Full();) {
    const auto length = static_cast<size_t>(std::min<uint64_t>(kQwkReplyReadSize, text_end - at));
    piece_.resize(length);
    source_->Read(at, piece_.data(), length);
    splitter.Add(piece_);
    at += length;
  }
  reply->lines = splitter.Finish();
  // Advances by the header's count, not by the bytes read, because the loop may have stopped
  // early.
  next_block_ += *count;
  return QwkReadResult::kReply;
}

}  // namespace ks
