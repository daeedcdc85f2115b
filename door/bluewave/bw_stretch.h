// A stretch of one area's headers made into Blue Wave index records and
// texts on its own, as the QWK writer makes its stretches (qwk_stretch.h):
// a writer has several made at once on worker threads (ordered_work.h) and
// puts them into the packet in order, placing each text in the .DAT as it
// lands.
//
// A stretch reads its headers itself (HeaderStretch) and the texts of its
// bundled messages through its thread's TextWindow. Headers that cannot be
// read end the stretch, and with it the area, after the last whole header
// read; a text that cannot be read is no text (bw_fti.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/host/msg_header_stream.h"
#include "door/bluewave/bw_fti.h"
#include "door/bluewave/bw_fti_rec.h"
#include "door/qwk/text_window.h"

namespace ks {

// Headers in one stretch.
inline constexpr uint32_t kBwStretchHeaders = 512;

struct BwStretchJob {
  std::string header_path;  // the area's .HDR and .DAT, native paths
  std::string text_path;
  FtiDateKind date_kind = FtiDateKind::kFormatted;
  uint32_t first_number = 0;  // MsgNumber of the area's header 0
  uint32_t first = 0;         // index of the stretch's first header
  std::string selection;      // the selection bytes of its headers (scan_table.h)
};

struct BwStretchMessage {
  uint32_t index = 0;     // header index in the area
  int32_t posted_at = 0;  // PostedAt of the header
  uint8_t selection = 0;  // its selection byte
  size_t text_start = 0;  // its text in the stretch's `texts`
  size_t text_length = 0;
};

struct BwStretch {
  // One record per bundled message, in order; TextOffset and FtiTextLength
  // are the writer's to set, MsgNumber is set.
  std::vector<FtiRec> records;
  std::vector<BwStretchMessage> bundled;
  std::string texts;           // the texts in the packet's form, one after the other
  bool headers_ended = false;  // the area ends in this stretch
};

// What a thread keeps from stretch to stretch: its buffers.
struct BwStretchScratch {
  HeaderStretch headers;
  TextWindow texts;
};

// Makes the index records and texts of the stretch's bundled headers into
// `*out`.
void BundleBwStretch(const BwStretchJob& job, BwStretchScratch& scratch, BwStretch& out);

}  // namespace ks
