// MESSAGES.DAT of a QWK packet: 128-byte blocks.
//
// Block 0 is the producer block: blanks with the producer text at its
// start. Each message then takes one header block and its text blocks. The
// text is the message's stored lines, each line's characters followed by
// E3h, packed one after the other into 128-byte blocks; the last block is
// filled up with zero bytes. When the text fills its last block exactly, an
// all-zero block follows all the same. A message without text has no text
// block.
//
// Header block (bytes 0-124 blank before the fields are set):
//   0    1  status: "*" private mail, "-" base message
//   1    7  message number, decimal, left-aligned
//   8    8  date MM-DD-YY of PostedAt (year modulo 100)
//   16   5  time HH:MM of PostedAt, 24-hour
//   21   25 To: recipient's ShownName upper-cased
//   46   25 From: sender's ShownName upper-cased
//   71   25 Subject as stored
//   96   12 password: blanks
//   108  8  reference number: blanks
//   116  6  blocks of the message, this header included, decimal, left-aligned
//   122  1  active flag E1h
//   123  2  conference number, little-endian: 0 private mail, else BaseNumber
//   125  3  logical message number and network tag: zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/host/msg_header_bytes.h"
#include "common/host/msg_header_rec.h"
#include "common/util/record.h"

namespace ks {

inline constexpr size_t kQwkBlockSize = 128;
// Ends every line of a message's text.
inline constexpr char kQwkLineEnd = '\xE3';

struct QwkHeaderRec : Record {
  static constexpr size_t kSize = kQwkBlockSize;
  QwkHeaderRec() : Record(kSize) {}
  explicit QwkHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField Status{0, 1};        // "*" or "-"
  static constexpr BytesField Number{1, 7};        // message number
  static constexpr BytesField Date{8, 8};          // MM-DD-YY
  static constexpr BytesField Time{16, 5};         // HH:MM
  static constexpr BytesField To{21, 25};          // recipient, upper case
  static constexpr BytesField From{46, 25};        // sender, upper case
  static constexpr BytesField Subject{71, 25};     // as stored
  static constexpr BytesField Password{96, 12};    // blanks
  static constexpr BytesField Reference{108, 8};   // blanks
  static constexpr BytesField BlockCount{116, 6};  // header and text blocks
  static constexpr ByteField Active{122};          // E1h
  static constexpr WordField Conference{123};      // 0 private mail, else BaseNumber
  static constexpr BytesField Tail{125, 3};        // zero

  static constexpr uint8_t kActive = 0xE1;
  static constexpr char kPrivateMail = '*';
  static constexpr char kBaseMessage = '-';
};

// Builds the header blocks of a writer one after the other in one record,
// keeping the date text of the last day met: the messages of a base come in
// posting order, so the calendar is consulted about once a day. The bytes
// that the headers of one area share (blanks, status, flag, conference) are
// kept in a second record, made again only when the status or the
// conference changes; nothing is allocated per header.
class QwkHeaderBuilder {
 public:
  // The header block of message `header` without its block count (blank);
  // valid until the next Build.
  QwkHeaderRec& Build(const HeaderBytes& header, char status, uint32_t number, uint16_t conference);
  QwkHeaderRec& Build(const MsgHeaderRec& header, char status, uint32_t number,
                      uint16_t conference) {
    return Build(HeaderBytes(header.view()), status, number, conference);
  }

 private:
  QwkHeaderRec qwk_;
  QwkHeaderRec shared_;  // the header without the message's own fields
  bool shared_made_ = false;
  char shared_status_ = 0;
  uint16_t shared_conference_ = 0;
  int32_t day_ = -1;
  char date_[8] = {};
};

// One header block, built on its own.
QwkHeaderRec QwkHeaderOf(const MsgHeaderRec& header, char status, uint32_t number,
                         uint16_t conference);
// Sets the block count of `qwk`: `blocks` in decimal, left-aligned.
void SetQwkBlockCount(QwkHeaderRec* qwk, uint32_t blocks);

// Block 0: "Produced by Kovasend." and the producer's notice on blanks.
std::string QwkProducerBlock();

// The text blocks that `text_bytes` bytes of converted text take: none for
// no text, else every started block and, when the last is exactly full, one
// more (all zero).
uint32_t QwkTextBlocks(size_t text_bytes);

}  // namespace ks
