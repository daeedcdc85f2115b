#include "door/scan/scan_stretch.h"

#include "door/scan/scan_table.h"

namespace ks {

void ClassifyScanStretch(const ScanStretchJob& job, ScanStretchScratch& scratch, ScanStretch& out) {
  out.marks.clear();
  out.text_lengths.clear();
  HeaderStretch& headers = scratch.headers;
  headers.Read(job.header_path, job.first, job.count);
  const uint32_t count = headers.count();
  out.headers_ended = headers.ended();

  out.marks.resize(count);
  out.text_lengths.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const HeaderBytes header = headers[i];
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
