// The files of the message bases one toss posts into, kept open across its
// posts.
//
// Opening a base's .DAT and .HDR converts their DOS names (a look at every
// directory on the way) and opens two descriptors each; doing that once per
// base instead of once per reply is most of what a toss costs beyond its
// writes. A toss makes one OpenBases, passes it to every append (MsgHost),
// and closes it at its end. At most kMostOpen bases are kept open: the one
// used longest ago is closed when another is needed, so a toss into many
// bases holds a bounded number of descriptors.
//
// A base whose header file was deleted, or replaced by renaming another
// over it, since it was opened (the host rewrote the base, which it does to
// both files together) is opened again, so no post goes into files that no
// name leads to any more. Files are created
// when they do not exist, as posting does. A failure to open or close them
// is unrecoverable (DosFailure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "common/host/msg_files.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"
#include "common/util/record_file.h"

namespace ks {

struct OpenBaseFiles {
  MsgBaseFiles names;
  platform::File text;                      // the .DAT file
  RecordFile headers{MsgHeaderRec::kSize};  // the .HDR file
};

class OpenBases {
 public:
  static constexpr size_t kMostOpen = 16;

  explicit OpenBases(const platform::DriveMap& drives) : drives_(drives) {}
  OpenBases(const OpenBases&) = delete;
  OpenBases& operator=(const OpenBases&) = delete;

  // The open files of `files` (matched by their header file's name), opened
  // now when they are not open yet.
  OpenBaseFiles& Of(const MsgBaseFiles& files);
  // Closes every file.
  void Close();

 private:
  platform::DriveMap drives_;
  std::list<OpenBaseFiles> open_;  // the one used last first
};

}  // namespace ks
