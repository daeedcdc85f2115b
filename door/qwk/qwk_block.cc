#include "door/qwk/qwk_block.h"

#include "common/util/date_time.h"
#include "common/util/text.h"

namespace ks {
namespace {

constexpr std::string_view kProducer = "Produced by Kovasend.";
constexpr std::string_view kNotice =
    "  Offline mail from a Renegade BBS; replies go back as a .MSG packet.";
static_assert(kProducer.size() + kNotice.size() <= kQwkBlockSize);

std::string TwoDigits(int value) { return ZeroPad(value % 100, 2); }

}  // namespace

QwkHeaderRec QwkHeaderOf(const MsgHeaderRec& header, char status, uint32_t number,
                         uint16_t conference) {
  QwkHeaderRec qwk;
  qwk.Set(BytesField{0, 125}, std::string(125, ' '));
  qwk.Set(QwkHeaderRec::Status, std::string(1, status));
  qwk.Set(QwkHeaderRec::Number, std::to_string(number));
  const int32_t posted_at = header.Get(MsgHeaderRec::PostedAt);
  qwk.Set(QwkHeaderRec::Date, QwkDateText(posted_at));
  qwk.Set(QwkHeaderRec::Time, QwkTimeText(posted_at));
  qwk.Set(QwkHeaderRec::To,
          UpperCase(header.Get(MsgHeaderRec::InRecipient(MsgPartyRec::ShownName))));
  qwk.Set(QwkHeaderRec::From,
          UpperCase(header.Get(MsgHeaderRec::InSender(MsgPartyRec::ShownName))));
  qwk.Set(QwkHeaderRec::Subject, header.Get(MsgHeaderRec::Subject));
  qwk.Set(QwkHeaderRec::Active, QwkHeaderRec::kActive);
  qwk.Set(QwkHeaderRec::Conference, conference);
  return qwk;
}

void SetQwkBlockCount(QwkHeaderRec* qwk, uint32_t blocks) {
  qwk->Set(QwkHeaderRec::BlockCount, PadRight(std::to_string(blocks), 6));
}

std::string QwkDateText(int32_t posted_at) {
  const DateTimeFields t = SplitSeconds(posted_at);
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year);
}

std::string QwkTimeText(int32_t posted_at) {
  const DateTimeFields t = SplitSeconds(posted_at);
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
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
