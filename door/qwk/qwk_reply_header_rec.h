// The header block of one reply in a QWK reply file (<packet name>.MSG).
//
// The file is a sequence of 128-byte blocks. Block 0 is the reader's own
// header and is not read. From block 1 on, each reply is a header block
// followed by its text blocks; the header says how many blocks the reply
// takes, itself included. Text fields are padded with blanks (some readers
// pad with NUL bytes); numbers in text fields are decimal ASCII. The block
// is the one of MESSAGES.DAT (qwk_block.h), read the way replies use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/util/record.h"
#include "door/qwk/qwk_block.h"  // kQwkBlockSize, kQwkLineEnd

namespace ks {

struct QwkReplyHeaderRec : Record {
  static constexpr size_t kSize = kQwkBlockSize;
  QwkReplyHeaderRec() : Record(kSize) {}
  explicit QwkReplyHeaderRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr ByteField Status{0};          // "*" or "+": the reader marked it private
  static constexpr BytesField NumberText{1, 7};  // replies: the conference in ASCII
  static constexpr BytesField Date{8, 8};        // written: MM-DD-YY
  static constexpr BytesField Time{16, 5};       // written: HH:MM
  static constexpr BytesField To{21, 25};        // recipient
  static constexpr BytesField From{46, 25};      // sender as typed
  static constexpr BytesField Subject{71, 25};
  static constexpr BytesField BlockCountText{116, 6};  // blocks of the reply, header included
  static constexpr WordField Conference{123};          // 0 = e-mail, else a BaseNumber
  // What old readers leave in Conference: two blanks. The conference is
  // then the one NumberText holds.
  static constexpr uint16_t kBlankConference = 0x2020;
};

}  // namespace ks
