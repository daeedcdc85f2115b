// Reading the replies of a QWK reply file (<packet name>.MSG).
//
// The reader posts nothing and opens no file: it walks the 128-byte blocks
// (qwk_reply_header_rec.h) of a source, the reply file or bytes in memory,
// and yields one reply at a time, with its header fields and its text
// lines, or says why the file cannot be read further. Only whole blocks
// count; bytes after the last whole block are filling.
//
// The file is read in pieces, never whole: a header block, then the text a
// few blocks at a time. However big the file, the reader holds one reply.
//
// Every byte comes from the caller's reader program, so nothing is trusted:
//   - Texts of the header (To, From, Subject) lose their control bytes
//     (below 32, and 127) and then their trailing blanks.
//   - The block count must be a decimal number of at least 1 (blanks and NUL
//     bytes around it are padding). A header whose count is not, or whose
//     reply would run past the last whole block, ends the file: Next answers
//     with the error, and with kEnd from then on.
//   - The text blocks hold lines ended by the byte E3h, which is not part of
//     a line. The bytes after the last E3h are filling when they are all
//     blanks and NUL bytes; otherwise they are the last line, without the
//     blanks and NUL bytes that fill its block. A line longer than a stored
//     line (255 characters) is split into lines of at most 255, so no text
//     is lost.
//   - A reply's text is read no further once its lines hold more than
//     kQwkReplyTextMax characters, more than a stored message holds: the
//     rest is passed over unread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/qwk/qwk_reply_header_rec.h"

namespace ks {

struct QwkReply {
  uint64_t block = 0;        // the header's block number
  uint32_t block_count = 0;  // blocks of the reply, header included
  char status = ' ';         // the header's status character
  std::string to;            // recipient, as typed
  std::string from;          // sender, as typed
  std::string subject;
  std::string date;         // the Date field as it stands (MM-DD-YY when well formed)
  std::string time;         // the Time field as it stands (HH:MM)
  uint16_t conference = 0;  // the header's 16-bit conference: 0 = e-mail
  // The ASCII number field, when it holds a number from 0 to 65535. Old
  // readers that leave the 16-bit field blank write the conference here;
  // others put a message number here.
  std::optional<uint16_t> number_field;
  std::vector<std::string> lines;  // the text, each at most 255 characters

  // The reader marked the reply private (status "*" or "+").
  bool MarkedPrivate() const { return status == '*' || status == '+'; }
};

enum class QwkReadResult {
  kReply,          // `*reply` holds the next reply
  kEnd,            // no more blocks
  kBadBlockCount,  // the header's block count is not a number of at least 1
  kPastEnd,        // the reply's blocks run past the end of the file
};

// A header text field as the door uses it: control bytes dropped, then
// trailing blanks removed.
std::string QwkFieldText(std::string_view bytes);

// The characters of text the reader takes of one reply, and what its lines
// may hold at most: it reads kQwkReplyReadSize bytes at a time.
inline constexpr size_t kQwkReplyTextMax = 65535;
inline constexpr size_t kQwkReplyReadSize = 4096;
inline constexpr size_t kQwkReplyLinesMax = kQwkReplyTextMax + kQwkReplyReadSize;

// Where the reader's bytes come from.
class QwkReplySource {
 public:
  virtual ~QwkReplySource() = default;
  // The size of the file in bytes; the same for the source's whole life.
  virtual uint64_t Size() = 0;
  // Reads `length` bytes at `offset`, all within Size(); a source that
  // cannot raises its own failure.
  virtual void Read(uint64_t offset, char* buffer, size_t length) = 0;
};

// Bytes in memory as a source.
class QwkReplyBytes : public QwkReplySource {
 public:
  // `bytes` must outlive the source.
  explicit QwkReplyBytes(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() override { return bytes_.size(); }
  void Read(uint64_t offset, char* buffer, size_t length) override;

 private:
  std::string_view bytes_;
};

class QwkReplyReader {
 public:
  // `source` must outlive the reader.
  explicit QwkReplyReader(QwkReplySource& source);
  // `file` is the whole reply file; it must outlive the reader.
  explicit QwkReplyReader(std::string_view file);

  // The number of whole blocks in the file, block 0 included.
  uint64_t BlockCount() const { return blocks_; }
  // Whether the file holds more than the reader's header block.
  bool HasReplies() const { return BlockCount() > 1; }

  // Reads the reply whose header is the next block. On an error only
  // `reply->block` (and, for kPastEnd, `reply->block_count`) is set.
  QwkReadResult Next(QwkReply* reply);

 private:
  std::unique_ptr<QwkReplyBytes> bytes_;  // the source of a file in memory
  QwkReplySource* source_;
  uint64_t blocks_;
  uint64_t next_block_ = 1;
  bool ended_ = false;
  std::string piece_;  // the bytes of the last read
};

// Splits the text blocks of a reply into its lines, as the reader does.
std::vector<std::string> SplitQwkText(std::string_view text);

}  // namespace ks
