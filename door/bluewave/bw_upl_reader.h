// Reading the reply list of a Blue Wave reply packet (<PacketId>.UPL).
//
// The reader posts nothing and opens no file: it checks the header of a
// source (the file, or bytes in memory) and yields one reply record at a
// time, read on its own, never the whole file. Every byte comes from the
// caller's reader program, so nothing is trusted:
//   - The list is refused whole when its record length is below
//     UplRec::kReadEnd (198, where the last field the door reads ends) or
//     above UplRec::kSize (320, the most the door holds), or when the first
//     record would start past the end of the file. Nothing is then read
//     past the header.
//   - Record i starts at UplHeaderLength + i x UplRecordLength; the replies
//     are the whole records the file holds. A partial last record is
//     filling.
//   - Names and the subject lose their control bytes (below 32, and 127)
//     and are cut to 36 characters; the reader's tear loses its control
//     bytes. The text-file name and the echo tag are given as they stand,
//     for the tosser to judge (PlainTextFileName).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/qwk/qwk_reply_reader.h"

namespace ks {

struct UplReply {
  uint64_t index = 0;  // 0-based position in the list
  std::string from;    // sender as typed
  std::string to;      // recipient
  std::string subject;
  uint16_t dest_zone = 0, dest_net = 0, dest_node = 0, dest_point = 0;
  uint16_t message_attr = 0;
  uint16_t netmail_attr = 0;
  int32_t written_at = 0;      // seconds since 1970; 0 when the reader gave none
  std::string text_file_name;  // up to its zero byte, at most 13 characters
  std::string echo_tag;        // up to its zero byte, at most 21 characters

  bool Inactive() const;
};

enum class UplCheck {
  kReplies,         // the list can be read (it may hold no whole record)
  kHeaderOnly,      // 256 bytes or fewer: nothing to toss
  kRecordTooShort,  // UplRecordLength below 198
  kRecordTooLong,   // UplRecordLength above 320
  kPastEnd,         // UplHeaderLength beyond the end of the file
};

class UplReader {
 public:
  // `source` must outlive the reader.
  explicit UplReader(QwkReplySource& source);

  UplCheck check() const { return check_; }
  uint16_t header_length() const { return header_length_; }
  uint16_t record_length() const { return record_length_; }
  // The reader's short name, for the signature line.
  const std::string& reader_tear() const { return reader_tear_; }
  // The number of whole records; 0 unless check() is kReplies.
  uint64_t ReplyCount() const { return count_; }
  // Record i (< ReplyCount()).
  UplReply Reply(uint64_t i);

 private:
  QwkReplySource& source_;
  UplCheck check_ = UplCheck::kHeaderOnly;
  uint16_t header_length_ = 0;
  uint16_t record_length_ = 0;
  std::string reader_tear_;
  uint64_t count_ = 0;
};

// Whether a text-file name from the packet is a plain file name the door
// may open in the work directory: 1 to 12 characters, none of them a blank,
// a control byte, "/", "\" or ":", and no "..".
bool PlainTextFileName(std::string_view name);

}  // namespace ks
