// Posting a message: appending its text and then its header to a base of
// MBASES.DAT or to the e-mail base.
//
// Other nodes and the host post into the same files at the same moment, so
// nothing is written at a position found beforehand: the whole text is one
// O_APPEND write to the .DAT file, and the header's TextStart is the
// position that write landed at (as a 1-based byte position, the host's
// unit); then the header is one O_APPEND write of a whole record to the
// .HDR file, and the message's index is the record number it landed at.
// Two posters therefore never overwrite each other, a header always points
// at its own text, and because the text is written first a reader never
// finds a header whose text is not there yet. The door writes no reply link
// (the header field relative to the header's own record number stays 0).
//
// Both writes are made under the files' locks (record_append.h): the .DAT
// lock from the text's append until the header is written, the .HDR lock
// for the header's append; every poster takes them in that order. A torn
// header left at the end of the .HDR by a poster that died mid-write is cut
// off before the new one goes out. When a write fails (a full disk), what
// it wrote is cut back; when the header's write fails, the text whose
// header was never written is cut back as well; only then does the failure
// end the door. So the base stays whole: every header points inside the
// .DAT, the .HDR holds whole records, and the next post, once there is
// room, works.
//
// The text is the message's own lines, the door's signature for replies
// tossed from packets, and for networked posts with AddOrigin (and netmail)
// a tear and an origin line. A line longer than 255 characters is stored as
// several lines, so no text is lost. TextLength is a 16-bit count: when the
// whole text would not fit it, the own lines that do not fit are left out
// and the signature, tear and origin lines are still written.
//
// A failure to open or write the files, or MBASES.DAT, and a lock not
// granted within 10 seconds (33), are unrecoverable (DosFailure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/host/host_config_rec.h"
#include "common/host/msg_base_list.h"
#include "common/host/msg_base_rec.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"

namespace ks {

class OpenBases;

// What posting needs of the session: the drive map, RENEGADE.DAT
// (MessageDir, the origin addresses) and the sysop's tear line text; and,
// for a toss, the base files it keeps open across its posts (open_bases.h).
struct MsgHost {
  const platform::DriveMap& drives;
  const HostConfigRec& config;
  std::string tear_line;            // after "--- "
  OpenBases* open_bases = nullptr;  // none: each post opens and closes the files
};

struct NewMessage {
  // Built by the tosser; TextStart, TextLength and NetDateText ("Local")
  // are filled in by the append, every other byte is written as given.
  MsgHeaderRec header;
  std::vector<std::string> lines;  // the message's own lines
  // The door's signature line (SignatureLine) for replies tossed from
  // packets; written after the own lines.
  std::optional<std::string> signature;
};

struct PostedMessage {
  uint64_t index = 0;     // the header's record number: the message's index
  MsgHeaderRec header;    // as written
  bool text_cut = false;  // own lines were left out to fit TextLength
};

// Posts into MBASES.DAT record `r`, whose record `*base` holds. A networked
// base (BaseKind not 0) with AddOrigin gets the tear line and the origin
// line of its OriginText and AddressIndex; after a post into a networked
// base HasNewPosts is set in its record (MarkHasNewPosts), and `*base`
// becomes the record written. A local base's record is not touched.
PostedMessage AppendMessage(const MsgHost& host, MsgBaseFile& bases, uint64_t r, MsgBaseRec* base,
                            const NewMessage& message);

// Posts into the e-mail base (EMAIL.DAT, EMAIL.HDR). Private mail gets no
// tear or origin line; netmail (`netmail_address` given, a NetAddressTable
// entry) gets the tear line and the origin line of NetmailOriginText.
PostedMessage AppendEmail(const MsgHost& host, const NewMessage& message,
                          std::optional<int> netmail_address = std::nullopt);

}  // namespace ks
