/*
 * Turns a message header into lines: the position and length it claims are checked against the
 * file's present size, the bytes are read in one piece and the stored-line parser splits them. The
 * caller's list is emptied first, so every early return leaves it empty.
 */
#include "common/host/msg_read.h"

#include <cstdint>

#include "common/host/msg_stored_line.h"

namespace ks {

int OpenTextFile(const platform::DriveMap& drives, const MsgBaseFiles& files, platform::File* dat) {
  return dat->Open(drives, files.text_file, platform::OpenMode::kRead);
}

int ReadMessageText(platform::File& dat, const MsgHeaderRec& header,
                    std::vector<std::string>* lines) {
  lines->clear();
  const int64_t start = header.Get(MsgHeaderRec::TextStart);
  const uint16_t length = header.Get(MsgHeaderRec::TextLength);
  if (length == 0 || start < 1 || !dat.is_open()) return 0;

  uint64_t size = 0;
  if (int error = dat.Size(&size)) return error;
  // Positions count from 1: start 5 with length 4 means offsets 4 to 7 and needs a file of at
  // least 8 bytes. The sum is taken in 64 bits, so a large start cannot wrap round and pass the
  // check.
  const uint64_t offset = static_cast<uint64_t>(start - 1);
  if (offset + length > size) return 0;

  std::string text(length, '\0');
  size_t got = 0;
  if (int error = dat.ReadAt(offset, text.data(), text.size(), &got)) return error;
  // Cut down meanwhile (the sysop packing the base): as short as a header
  // claiming too much.
  if (got != text.size()) return 0;
  *lines = ParseStoredLines(text).lines;
  return 0;
}

}  // namespace ks
