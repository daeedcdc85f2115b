// Feeds arbitrary bytes to the Blue Wave reply-list reader as a
// <PacketId>.UPL file.
//
// The reader must stop on every input, never read outside it, and keep its
// promises: replies only for a record length of 198 to 320 and a header
// inside the file, every record whole within the file, names and subject
// free of control bytes and at most 36 characters, and no text-file name
// judged plain that could leave the work directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/bluewave/bw_upl_reader.h"
#include "door/bluewave/bw_upl_rec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using ks::fuzz::Require;

void CheckFileName(const std::string& name) {
  Require(name.size() <= ks::UplRec::TextFileName.length);
  if (!ks::PlainTextFileName(name)) return;
  Require(!name.empty() && name.size() <= 12);
  Require(name.find("..") == std::string::npos);
  Require(name.find_first_of("/\\:") == std::string::npos);
  for (char c : name) Require(static_cast<unsigned char>(c) > 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = ks::fuzz::InputBytes(data, size);
  ks::QwkReplyBytes source(file);
  ks::UplReader reader(source);
  if (reader.check() != ks::UplCheck::kReplies) {
    Require(reader.ReplyCount() == 0);
    return 0;
  }
  Require(reader.record_length() >= ks::UplRec::kReadEnd);
  Require(reader.record_length() <= ks::UplRec::kSize);
  Require(reader.header_length() + reader.ReplyCount() * reader.record_length() <= size);
  ks::fuzz::RequirePrintable(reader.reader_tear(), 16);
  for (uint64_t i = 0; i < reader.ReplyCount(); ++i) {
    const ks::UplReply reply = reader.Reply(i);
    Require(reply.index == i);
    ks::fuzz::RequirePrintable(reply.from, 36);
    ks::fuzz::RequirePrintable(reply.to, 36);
    ks::fuzz::RequirePrintable(reply.subject, 36);
    CheckFileName(reply.text_file_name);
    Require(reply.echo_tag.size() <= ks::UplRec::UplEchoTag.length);
  }
  return 0;
}
