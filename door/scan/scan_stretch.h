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
//
// A base's own files are opened by its first stretch as well (OpenScanBase),
// so that a worker thread does all the file work of a small base: the
// caller's scan record, the header file opened and counted, and its first
// headers classified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/host/host_config_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_stream.h"
#include "common/platform/dos_path.h"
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

// One base to open for the scan, with its first stretch.
struct ScanOpeningJob {
  const platform::DriveMap* drives = nullptr;
  const HostConfigRec* config = nullptr;
  MsgBaseRec base{GenerationA()};
  uint16_t user_number = 0;  // the caller's record in the base's .SCN
  const CallerMatch* caller = nullptr;
};

struct ScanOpening {
  bool scan_error = false;   // the caller's .SCN record could not be read
  bool open_failed = false;  // nor the header file opened
  std::string header_path;   // native, for the stretches after the first
  uint32_t count = 0;        // headers when opened
  int32_t last_read = 0;     // the caller's lastread pointer in the base
  // Headers 0 .. min(count, kScanStretchHeaders) - 1; empty after an error.
  ScanStretch first;
};

// Reads the caller's scan record of the base (ReadHostScanRecord: a missing
// record is added first), opens and counts its header file, and classifies
// its first stretch.
void OpenScanBase(const ScanOpeningJob& job, ScanStretchScratch& scratch, ScanOpening& out);

}  // namespace ks
