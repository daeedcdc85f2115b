// Reading a message's text from its base's .DAT file.
//
// A header points at TextLength bytes from the 1-based byte position
// TextStart. What the header claims comes from outside and is checked: a
// text that is empty, starts before the file or ends beyond it is no text
// (not an error), and a stored line whose length byte runs past the text
// ends it, keeping the lines before it. Nothing is ever read past the bytes
// the header names.
#pragma once

#include <string>
#include <vector>

#include "common/host/msg_files.h"
#include "common/host/msg_header_rec.h"
#include "common/platform/dos_path.h"
#include "common/platform/file.h"

namespace ks {

// Opens the text file of `files` for reading as `*dat`. Returns 0 or the
// DOS error; a missing text file (2) may be passed on unopened to
// ReadMessageText, where it holds no text.
int OpenTextFile(const platform::DriveMap& drives, const MsgBaseFiles& files, platform::File* dat);

// The lines of `header`'s text in `dat` into `*lines` (emptied first). The
// file's size is taken anew for every message, since other nodes append to
// it. Returns 0, or the DOS error of a failed read (with no lines).
int ReadMessageText(platform::File& dat, const MsgHeaderRec& header,
                    std::vector<std::string>* lines);

}  // namespace ks
