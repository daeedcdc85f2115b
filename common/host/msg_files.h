// The files of one message base, and opening its header file.
//
// A base of MBASES.DAT keeps its messages in MessageDir + FileStem + ".HDR"
// (326-byte headers) and ".DAT" (the texts); the private e-mail base of all
// users in EMAIL.HDR and EMAIL.DAT (or the stem that MEMAIL.DAT names, in
// the generations that keep it: HostConfigRec::EmailStem). Names are DOS names built by plain
// concatenation and converted when opened. The number of messages is the
// header file's size in whole records; message i is header record i.
#pragma once

#include <string>

#include "common/host/host_config_rec.h"
#include "common/host/msg_base_rec.h"
#include "common/platform/dos_path.h"
#include "common/util/record_file.h"

namespace ks {

struct MsgBaseFiles {
  std::string stem;         // FileStem, or the e-mail base's stem
  std::string header_file;  // MessageDir + stem + ".HDR"
  std::string text_file;    // MessageDir + stem + ".DAT"
};

MsgBaseFiles FilesOfBase(const HostConfigRec& config, const MsgBaseRec& base);
MsgBaseFiles FilesOfEmail(const HostConfigRec& config);

enum class HeaderAccess {
  kRead,    // readers: the file must exist (error 2 when it does not)
  kUpdate,  // changing headers in place: the file must exist
  kPost,    // posters: created when it does not exist
};

// Opens the header file of `files` as `*headers`, with 326-byte records.
// Returns 0 or the DOS error; whether that is unrecoverable is the caller's
// decision.
int OpenHeaderFile(const platform::DriveMap& drives, const MsgBaseFiles& files, HeaderAccess access,
                   RecordFile* headers);

}  // namespace ks
