#include "door/qwk/qwk_block.h"

#include <algorithm>
#include <cstring>

#include "common/util/byte_chunks.h"
#include "common/util/date_time.h"

namespace ks {
namespace {

constexpr std::string_view kProducer = "Produced by Kovasend.";
constexpr std::string_view kNotice =
    "  Offline mail from a Renegade BBS; replies go back as a .MSG packet.";
static_assert(kProducer.size() + kNotice.size() <= kQwkBlockSize);

// The bytes 0 to 124, blank before the fields are set.
constexpr BytesField kBlankPart{0, 125};

constexpr int32_t kSecondsPerDay = 86400;

void PutTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// --- Fields written in place ---
//
// The fields every header block sets are written at their offsets at their
// full widths, in one copy each of a width known here, rather than through
// Set with its checks: the checks are made once, below.

constexpr bool InBlock(BytesField field) {
  return field.offset + field.length <= QwkHeaderRec::kSize;
}
static_assert(InBlock(QwkHeaderRec::Number) && InBlock(QwkHeaderRec::Date) &&
              InBlock(QwkHeaderRec::Time) && InBlock(QwkHeaderRec::To) &&
              InBlock(QwkHeaderRec::From) && InBlock(QwkHeaderRec::Subject) &&
              InBlock(QwkHeaderRec::BlockCount));

// The field's bytes from `bytes`, in place; a field known here, so that the
// copy is of a width known to the compiler.
template <const BytesField& field>
void Put(QwkHeaderRec& qwk, const void* bytes) {
  std::memcpy(qwk.data() + field.offset, bytes, field.length);
}

// The widest text a header's field takes from a message header.
constexpr size_t kTextReach = 2 * kByteChunk;

// The text fields of a message header are read kTextReach bytes from their
// first character (byte_chunks.h), past their end but within the header.
constexpr bool TextReachFits(StrField field) {
  return field.offset + 1 + kTextReach <= MsgHeaderRec::kSize;
}
static_assert(TextReachFits(MsgHeaderRec::InSender(MsgPartyRec::ShownName)) &&
              TextReachFits(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName)) &&
              TextReachFits(MsgHeaderRec::Subject));

// A text field of the message header (`text`, lying in the header) cut to
// `field` and filled up with blanks, upper-cased (ASCII letters only, as
// UpperCase) when asked, into its place.
template <const BytesField& field>
void PutText(QwkHeaderRec& qwk, std::string_view text, bool upper) {
  static_assert(field.length <= kTextReach);
  char filled[kTextReach];
  fast_bytes::BlankFilled(text, upper, filled);
  Put<field>(qwk, filled);
}

// `value` in decimal, left-aligned on blanks, into its field (cut to it).
template <const BytesField& field>
void PutNumber(QwkHeaderRec& qwk, uint32_t value) {
  char padded[16];
  static_assert(field.length <= sizeof padded);
  std::memset(padded, ' ', sizeof padded);
  size_t digits = 1;
  for (uint32_t rest = value / 10; rest != 0; rest /= 10) ++digits;
  for (size_t i = digits; i-- > 0; value /= 10) padded[i] = static_cast<char>('0' + value % 10);
  Put<field>(qwk, padded);
}

}  // namespace

QwkHeaderRec& QwkHeaderBuilder::Build(const HeaderBytes& header, char status, uint32_t number,
                                      uint16_t conference) {
  if (!shared_made_ || status != shared_status_ || conference != shared_conference_) {
    static const std::string kBlanks(kBlankPart.length, ' ');
    shared_.Set(kBlankPart, kBlanks);
    shared_.Set(QwkHeaderRec::Tail, std::string_view("\0\0\0", 3));
    shared_.Set(QwkHeaderRec::Status, std::string_view(&status, 1));
    shared_.Set(QwkHeaderRec::Active, QwkHeaderRec::kActive);
    shared_.Set(QwkHeaderRec::Conference, conference);
    shared_made_ = true;
    shared_status_ = status;
    shared_conference_ = conference;
  }
  std::memcpy(qwk_.data(), shared_.data(), QwkHeaderRec::kSize);
  PutNumber<QwkHeaderRec::Number>(qwk_, number);

  // Dates before 1970 are taken as 1 January 1970 00:00, as by the calendar.
  const int32_t posted_at = std::max<int32_t>(header.PostedAt(), 0);
  if (posted_at / kSecondsPerDay != day_) {
    day_ = posted_at / kSecondsPerDay;
    const DateTimeFields t = SplitSeconds(posted_at);
    PutTwoDigits(date_, t.month);
    date_[2] = '-';
    PutTwoDigits(date_ + 3, t.day);
    date_[5] = '-';
    PutTwoDigits(date_ + 6, t.year);
  }
  const int32_t second_of_day = posted_at % kSecondsPerDay;
  char time[5];
  PutTwoDigits(time, second_of_day / 3600);
  time[2] = ':';
  PutTwoDigits(time + 3, second_of_day / 60 % 60);
  static_assert(sizeof date_ == QwkHeaderRec::Date.length &&
                sizeof time == QwkHeaderRec::Time.length);
  Put<QwkHeaderRec::Date>(qwk_, date_);
  Put<QwkHeaderRec::Time>(qwk_, time);

  PutText<QwkHeaderRec::To>(qwk_, header.To(), true);
  PutText<QwkHeaderRec::From>(qwk_, header.From(), true);
  PutText<QwkHeaderRec::Subject>(qwk_, header.Subject(), false);
  return qwk_;
}

QwkHeaderRec QwkHeaderOf(const MsgHeaderRec& header, char status, uint32_t number,
                         uint16_t conference) {
  QwkHeaderBuilder builder;
  return builder.Build(header, status, number, conference);
}

void SetQwkBlockCount(QwkHeaderRec* qwk, uint32_t blocks) {
  PutNumber<QwkHeaderRec::BlockCount>(*qwk, blocks);
}

std::string QwkProducerBlock() {
  std::string block(kQwkBlockSize, ' ');
  const std::string text = std::string(kProducer) + std::string(kNotice);
  block.replace(0, text.size(), text);
  return block;
}

uint32_t QwkTextBlocks(size_t text_bytes) {
  if (text_bytes == 0) return 0;
  return static_cast<uint32_t>(text_bytes / kQwkBlockSize + 1);
}

}  // namespace ks
