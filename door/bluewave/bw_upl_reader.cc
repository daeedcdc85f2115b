/*
 * The constructor reads the header once and settles the check, the two lengths and the count of
 * whole records. Reply then works out a record's place from those lengths and reads that record
 * alone. PlainTextFileName uses no reader state, and Reply does not call it, so a caller has to
 * apply it to the name before opening a file.
 */
#include "door/bluewave/bw_upl_reader.h"

#include <string>

#include "common/util/text.h"
#include "door/bluewave/bw_reply_field.h"
#include "door/bluewave/bw_upl_rec.h"

namespace ks {

namespace {

constexpr size_t kNameMax = 36;
constexpr size_t kSubjectMax = 36;
constexpr size_t kFileNameMax = 12;

}  // namespace

bool UplReply::Inactive() const { return (message_attr & UplRec::kInactive) != 0; }

UplReader::UplReader(QwkReplySource& source) : source_(source) {
  const uint64_t size = source_.Size();
  if (size <= UplHeaderRec::kSize) return;
  std::string bytes(UplHeaderRec::kSize, '\0');
  source_.Read(0, bytes.data(), bytes.size());
  const UplHeaderRec header(bytes);
  header_length_ = header.Get(UplHeaderRec::UplHeaderLength);
  record_length_ = header.Get(UplHeaderRec::UplRecordLength);
  reader_tear_ = ReplyFieldPrintable(header.Get(UplHeaderRec::ReaderTear), 16);
  // A length of 0 is refused here, which keeps the division below from dividing by zero.
  if (record_length_ < UplRec::kReadEnd) {
    check_ = UplCheck::kRecordTooShort;
  } else if (record_length_ > UplRec::kSize) {
    check_ = UplCheck::kRecordTooLong;
  } else if (header_length_ > size) {
    check_ = UplCheck::kPastEnd;
  } else {
    check_ = UplCheck::kReplies;
    // 1000 bytes with a 256-byte header and 198-byte records leave 744, so 3 whole records.
    count_ = (size - header_length_) / record_length_;
  }
}

UplReply UplReader::Reply(uint64_t i) {
  std::string bytes(record_length_, '\0');
  source_.Read(header_length_ + i * record_length_, bytes.data(), bytes.size());
  const UplRec rec(bytes);
  UplReply reply;
  reply.index = i;
  reply.from = ReplyFieldPrintable(rec.Get(UplRec::From), kNameMax);
  reply.to = ReplyFieldPrintable(rec.Get(UplRec::To), kNameMax);
  reply.subject = ReplyFieldPrintable(rec.Get(UplRec::UplSubject), kSubjectMax);
  reply.dest_zone = rec.Get(UplRec::DestZone);
  reply.dest_net = rec.Get(UplRec::DestNet);
  reply.dest_node = rec.Get(UplRec::DestNode);
  reply.dest_point = rec.Get(UplRec::DestPoint);
  reply.message_attr = rec.Get(UplRec::MessageAttr);
  reply.netmail_attr = rec.Get(UplRec::NetmailAttr);
  reply.written_at = rec.Get(UplRec::WrittenAt);
  reply.text_file_name = CharArrayText(rec.Get(UplRec::TextFileName), UplRec::TextFileName.length);
  reply.echo_tag = CharArrayText(rec.Get(UplRec::UplEchoTag), UplRec::UplEchoTag.length);
  return reply;
}

bool PlainTextFileName(std::string_view name) {
  // The record's field holds 13 bytes, so a name that fills it without a zero byte is refused
  // here.
  if (name.empty() || name.size() > kFileNameMax) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Where char is signed, bytes from 128 up would be negative and be refused as control bytes
    // without the cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 32 || byte == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace ks
