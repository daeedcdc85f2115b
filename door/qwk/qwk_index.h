// The index files of a QWK packet: 000.NDX for the private mail and one
// per conference, named by its BaseNumber in decimal with leading zeros to
// at least three digits (7 gives 007.NDX, 1234 gives 1234.NDX).
//
// A record of 5 bytes per message, in the order written: the 1-based block
// number of the message's header block in MESSAGES.DAT (block 0 is number
// 1) as a Microsoft Binary Format single (mbf.h), and the low byte of the
// conference number. Records are collected and written in large pieces;
// every write failure is unrecoverable (DosFailure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record.h"

namespace ks {

struct QwkIndexRec : Record {
  static constexpr size_t kSize = 5;
  QwkIndexRec() : Record(kSize) {}
  explicit QwkIndexRec(std::string_view bytes) : Record(kSize, bytes) {}

  static constexpr BytesField Block{0, 4};   // header block number, MBF single
  static constexpr ByteField Conference{4};  // low byte of the conference number
};

QwkIndexRec QwkIndexOf(uint32_t block_number, uint16_t conference);

// "000.NDX" for conference 0, "007.NDX", "300.NDX", "1234.NDX".
std::string QwkIndexName(uint16_t conference);

class QwkIndexFile {
 public:
  // Creates the file, which must not exist yet (nor a link of its name),
  // under its name exactly as written: the door's own work directory holds
  // no other spelling of it. 0 or the DOS error (5 when it exists).
  int Create(const platform::DriveMap& drives, std::string_view name);
  bool is_open() const { return file_.is_open(); }
  // Appends the record QwkIndexOf makes (its bytes are put together in
  // place, and tested against QwkIndexOf's).
  void Add(uint32_t block_number, uint16_t conference);
  // Writes what is collected and closes the file (DosFailure on failure).
  void Close();

 private:
  void Flush();

  platform::File file_;
  std::string buffer_;
  uint64_t written_ = 0;
};

}  // namespace ks
