// A stretch of one base's headers classified on its own, so that the scan
// can have several classified at once on worker threads (ordered_work.h)
// and take them in order: what the scan decides about a message alone
// (scan_classify.h) is done here; the limits, which depend on the messages
// before it, are left to the scan.
//
// A stretch reads its headers itself (HeaderStretch, header_stream.h).
// Headers that cannot be read (the file was cut short since the scan counted
// them, or a read failed) end the stretch, and with it the base, after the
// last whole header read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/host/msg_header_stream.h"
#include "door/scan/scan_classify.h"

namespace ks {

// Headers in one stretch; the scan looks at the keyboard once per stretch.
inline constexpr uint32_t kScanStretchHeaders = 1024;

struct ScanStretchJob {
  std::string header_path;  // native
  const CallerMatch* caller = nullptr;
  bool private_allowed = false;  // the base's kPrivateAllowed
  int32_t last_read = 0;         // the caller's lastread pointer in the base
  uint32_t first = 0;            // index of the stretch's first header
  uint32_t count = 0;            // headers in the stretch
};

struct ScanStretch {
  // One byte per header read: kIneligible, or the bits of ClassifyMessage
  // with kIsNew when the message is new.
  std::string marks;
  std::vector<uint16_t> text_lengths;  // TextLength of each header read
  bool headers_ended = false;          // fewer than `count` could be read
};

struct ScanStretchScratch {
  HeaderStretch headers;
  MessageNames names;
};

void ClassifyScanStretch(const ScanStretchJob& job, ScanStretchScratch& scratch, ScanStretch& out);

}  // namespace ks
