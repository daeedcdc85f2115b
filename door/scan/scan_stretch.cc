#include "door/scan/scan_stretch.h"

#include <string_view>

#include "common/host/msg_header_rec.h"
#include "door/scan/header_bytes.h"
#include "door/scan/scan_table.h"

namespace ks {

void ClassifyScanStretch(const ScanStretchJob& job, ScanStretchScratch& scratch, ScanStretch& out) {
  out.marks.clear();
  out.text_lengths.clear();
  const size_t wanted = size_t{job.count} * MsgHeaderRec::kSize;
  scratch.header_bytes.resize(wanted);
  size_t got = 0;
  if (scratch.file.OpenNative(job.header_path, platform::OpenMode::kRead) != 0 ||
      scratch.file.ReadAt(uint64_t{job.first} * MsgHeaderRec::kSize, scratch.header_bytes.data(),
                          wanted, &got) != 0) {
    got = 0;
  }
  if (scratch.file.is_open()) scratch.file.Close();  // read only: nothing is lost
  const uint32_t count = static_cast<uint32_t>(got / MsgHeaderRec::kSize);
  out.headers_ended = count < job.count;

  const std::string_view bytes(scratch.header_bytes);
  out.marks.resize(count);
  out.text_lengths.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const HeaderBytes header(bytes.substr(size_t{i} * MsgHeaderRec::kSize, MsgHeaderRec::kSize));
    scratch.names.Take(header, *job.caller);
    uint8_t mark = kIneligible;
    if (BaseMessageEligible(header, scratch.names, job.private_allowed, *job.caller)) {
      mark = ClassifyMessage(scratch.names, *job.caller);
      if (IsNewMessage(header, job.last_read)) mark |= kIsNew;
    }
    out.marks[i] = static_cast<char>(mark);
    out.text_lengths[i] = header.TextLength();
  }
}

}  // namespace ks
