// Feeds arbitrary message headers and .DAT files to the reading of message
// texts, and arbitrary bytes to the splitting of stored lines.
//
// Input: the MsgHeaderRec bytes, then the .DAT file, joined by the part
// separator.
//
// The reader must take anything and keep its promises: nothing is read
// outside the bytes the header names (a text that lies outside the file is
// no text), every line has at most 255 characters, and the lines stored
// again give back the text up to where a length byte ran past its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/host/msg_header_rec.h"
#include "common/host/msg_read.h"
#include "common/host/msg_stored_line.h"
#include "common/platform/file.h"
#include "tests/fuzz/fuzz_support.h"

using ks::MsgHeaderRec;
using ks::fuzz::Require;

namespace {

// Splits `text` and checks the lines against it; returns them.
std::vector<std::string> CheckedLines(std::string_view text) {
  const ks::ParsedText parsed = ks::ParseStoredLines(text);
  std::string stored;
  for (const std::string& line : parsed.lines) {
    Require(line.size() <= ks::kStoredLineMax);
    Require(ks::StoredSize(line) == line.size() + 1);
    ks::AppendStoredLine(&stored, line);
  }
  Require(text.substr(0, stored.size()) == stored);
  Require(parsed.complete == (stored.size() == text.size()));
  return parsed.lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = ks::fuzz::Parts(ks::fuzz::InputBytes(data, size), 2);
  const MsgHeaderRec header(parts[0]);
  const std::string_view dat = parts[1];
  ks::fuzz::Scratch& scratch = ks::fuzz::Scratch::Get();
  scratch.Write("GENERAL.DAT", dat);
  CheckedLines(dat);

  ks::platform::File file;
  Require(file.OpenNative(scratch.Path("GENERAL.DAT"), ks::platform::OpenMode::kRead) == 0);
  std::vector<std::string> lines{"left over"};
  Require(ks::ReadMessageText(file, header, &lines) == 0);
  Require(file.Close() == 0);

  const int64_t start = header.Get(MsgHeaderRec::TextStart);
  const size_t length = header.Get(MsgHeaderRec::TextLength);
  if (start < 1 || static_cast<uint64_t>(start - 1) + length > dat.size()) {
    Require(lines.empty());
  } else {
    Require(lines == CheckedLines(dat.substr(static_cast<size_t>(start - 1), length)));
  }
  return 0;
}
