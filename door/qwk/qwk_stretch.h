// A stretch of one base's headers made into QWK messages on its own.
//
// The messages of a stretch do not depend on where they land in MESSAGES.DAT
// (qwk_message_buffer.h), so a writer has several stretches made at once on
// worker threads (ordered_work.h) and puts them into the packet in order,
// numbering the index entries as they land. A stretch reads its headers
// itself (HeaderStretch, header_stream.h), and the texts of its bundled
// messages front to back, from the files the writer opened for the base's
// first stretch.
//
// Headers that cannot be read (the file was cut short since the writer
// counted them, or a read failed) end the stretch, and with it the base,
// after the last whole header read. A text that cannot be read is
// unrecoverable (DosFailure), as anywhere in the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/host/host_config_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_files.h"
#include "common/host/msg_header_stream.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "door/qwk/qwk_block.h"
#include "door/qwk/qwk_index.h"
#include "door/qwk/qwk_message_buffer.h"
#include "door/qwk/text_window.h"

namespace ks {

// Headers in one stretch.
inline constexpr uint32_t kQwkStretchHeaders = 512;

struct QwkStretchJob {
  std::string header_path;  // the base's .HDR and .DAT, native paths
  std::string text_path;
  // The two files as the writer opened them when it planned the base, for
  // the base's first stretch to read and close; otherwise not open, and the
  // stretch opens the paths.
  platform::File header_file;
  platform::File text_file;
  char status = QwkHeaderRec::kBaseMessage;
  uint32_t first_number = 1;  // message number of the base's header 0
  uint16_t conference = 0;
  uint32_t first = 0;     // index of the stretch's first header
  std::string selection;  // the selection bytes of its headers (scan_table.h)
};

struct QwkStretchMessage {
  uint32_t index = 0;     // header index in the base
  uint32_t block = 0;     // first block in the stretch's buffer
  int32_t posted_at = 0;  // PostedAt of the header
  uint8_t selection = 0;  // its selection byte
};

struct QwkStretch {
  QwkMessageBuffer messages;               // the bundled messages' blocks
  std::vector<QwkStretchMessage> bundled;  // one per message, in order
  bool headers_ended = false;              // the base ends in this stretch
};

// What a thread keeps from stretch to stretch: its buffers.
struct QwkStretchScratch {
  HeaderStretch headers;
  TextWindow texts;
  QwkHeaderBuilder builder;
};

// Makes the messages of the stretch's bundled headers into `*out`.
void BundleQwkStretch(QwkStretchJob& job, QwkStretchScratch& scratch, QwkStretch& out);

// One base to open for the packet, with its first stretch: a worker thread
// then does all the file work of a small base.
struct QwkOpeningJob {
  const platform::DriveMap* drives = nullptr;
  const HostConfigRec* config = nullptr;
  // A message base: the caller's scan record must be read first
  // (ReadHostScanRecord); not for the e-mail base.
  bool scan_record = false;
  MsgBaseRec base{GenerationA()};
  uint16_t user_number = 0;
  MsgBaseFiles files;  // the .HDR and .DAT to open
  // The index file to make once both are open; none when empty (the
  // writer makes it itself).
  std::string index_name;
  // The first stretch: numbering and selection bytes set; the paths and
  // files are the opening's.
  QwkStretchJob first;
};

struct QwkOpening {
  bool failed = false;      // the scan record could not be read, or a file opened
  std::string header_path;  // native, for the stretches after the first
  std::string text_path;
  QwkStretch first;     // empty when none of its headers is bundled
  QwkIndexFile index;   // made when asked and the base opened
  int index_error = 0;  // the DOS error of making it
};

// Reads the caller's scan record when asked, opens the base's two files,
// makes its index file when asked and the first stretch's messages.
void OpenQwkBase(QwkOpeningJob& job, QwkStretchScratch& scratch, QwkOpening& out);

}  // namespace ks
