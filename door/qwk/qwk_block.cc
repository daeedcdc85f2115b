#include "door/qwk/qwk_block.h"

#include <algorithm>

#include "common/util/date_time.h"
#include "common/util/text.h"

namespace ks {
namespace {

constexpr std::string_view kProducer = "Produced by Kovasend.";
constexpr std::string_view kNotice =
    "  Offline mail from a Renegade BBS; replies go back as a .MSG packet.";
static_assert(kProducer.size() + kNotice.size() <= kQwkBlockSize);

// The bytes 0 to 124, blank before the fields are set.
constexpr BytesField kBlankPart{0, 125};

constexpr int32_t kSecondsPerDay = 86400;

// `value` in decimal into `digits` (room for 10), as a view of them.
std::string_view DecimalText(uint32_t value, char* digits) {
  char* end = digits + 10;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string_view(at, static_cast<size_t>(end - at));
}

void PutTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

QwkHeaderRec& QwkHeaderBuilder::Build(const MsgHeaderRec& header, char status, uint32_t number,
                                      uint16_t conference) {
  static const std::string kBlanks(125, ' ');
  qwk_.Set(kBlankPart, kBlanks);
  qwk_.Set(QwkHeaderRec::Tail, std::string_view("\0\0\0", 3));
  qwk_.Set(QwkHeaderRec::Status, std::string_view(&status, 1));
  char digits[10];
  qwk_.Set(QwkHeaderRec::Number, DecimalText(number, digits));

  // Dates before 1970 are taken as 1 January 1970 00:00, as by the calendar.
  const int32_t posted_at = std::max<int32_t>(header.Get(MsgHeaderRec::PostedAt), 0);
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
  qwk_.Set(QwkHeaderRec::Date, std::string_view(date_, sizeof date_));
  qwk_.Set(QwkHeaderRec::Time, std::string_view(time, sizeof time));

  qwk_.Set(QwkHeaderRec::To,
           UpperCase(header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName))));
  qwk_.Set(QwkHeaderRec::From,
           UpperCase(header.Get(MsgHeaderRec::InSender(MsgPartyRec::ShownName))));
  qwk_.Set(QwkHeaderRec::Subject, header.Get(MsgHeaderRec::Subject));
  qwk_.Set(QwkHeaderRec::Active, QwkHeaderRec::kActive);
  qwk_.Set(QwkHeaderRec::Conference, conference);
  return qwk_;
}

QwkHeaderRec QwkHeaderOf(const MsgHeaderRec& header, char status, uint32_t number,
                         uint16_t conference) {
  QwkHeaderBuilder builder;
  return builder.Build(header, status, number, conference);
}

void SetQwkBlockCount(QwkHeaderRec* qwk, uint32_t blocks) {
  char digits[10];
  const std::string_view text = DecimalText(blocks, digits);
  char field[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  std::copy_n(text.data(), std::min(text.size(), sizeof field), field);
  qwk->Set(QwkHeaderRec::BlockCount, std::string_view(field, sizeof field));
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
