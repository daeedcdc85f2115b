/*
 * Turns headers of one base into mark bytes and text lengths. OpenScanBase starts a base: it reads
 * the caller's scan record, opens the header file and classifies the first stretch. Its header
 * path, count and last-read pointer serve ClassifyScanStretch for the stretches after that. Both
 * read headers into the scratch and leave the deciding to Classify.
 */
#include "door/scan/scan_stretch.h"

#include <algorithm>

#include "common/doorfiles/host_scan_file.h"
#include "common/host/msg_files.h"
#include "common/platform/file.h"
#include "door/scan/scan_table.h"

namespace ks {

namespace {

// The headers read into `scratch.headers`, classified into `out`.
void Classify(const CallerMatch& caller, bool private_allowed, int32_t last_read,
              ScanStretchScratch& scratch, ScanStretch& out) {
  const HeaderStretch& headers = scratch.headers;
  const uint32_t count = headers.count();
  out.headers_ended = headers.ended();
  out.marks.resize(count);
  out.text_lengths.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const HeaderBytes header = headers[i];
    scratch.names.Take(header, caller);
    // Replaced whole for an eligible message, so the ineligible bit is not mixed with the others.
    uint8_t mark = kIneligible;
    if (BaseMessageEligible(header, scratch.names, private_allowed, caller)) {
      mark = ClassifyMessage(scratch.names, caller);
      if (IsNewMessage(header, last_read)) mark |= kIsNew;
    }
    out.marks[i] = static_cast<char>(mark);
    // Kept for ineligible messages too, so that index i means the same header in both arrays.
    out.text_lengths[i] = header.TextLength();
  }
}

}  // namespace

void ClassifyScanStretch(const ScanStretchJob& job, ScanStretchScratch& scratch, ScanStretch& out) {
  scratch.headers.Read(job.header_path, job.first, job.count);
  Classify(*job.caller, job.private_allowed, job.last_read, scratch, out);
}

void OpenScanBase(const ScanOpeningJob& job, ScanStretchScratch& scratch, ScanOpening& out) {
  // Reset first, so that an early return leaves no values from an earlier use of `out`.
  out.scan_error = out.open_failed = false;
  out.header_path.clear();
  out.count = 0;
  out.last_read = 0;
  out.first.marks.clear();
  out.first.text_lengths.clear();
  out.first.headers_ended = false;
  HostScanRec scan;
  if (ReadHostScanRecord(*job.drives, *job.config, job.base, job.user_number, &scan) != 0) {
    out.scan_error = true;
    return;
  }
  platform::File file;
  if (OpenHeaderFile(*job.drives, FilesOfBase(*job.config, job.base).header_file, &file,
                     &out.count) != 0) {
    out.open_failed = true;
    return;
  }
  out.header_path = file.path();
  out.last_read = scan.Get(HostScanRec::LastRead);
  // Of 1500 headers, 1024 are read here and 476 are left for later stretches.
  scratch.headers.Read(file, 0, std::min(out.count, kScanStretchHeaders));
  file.Close();  // read only: nothing is lost
  Classify(*job.caller, job.base.HasFlag(MsgBaseRec::kPrivateAllowed), out.last_read, scratch,
           out.first);
}

}  // namespace ks
