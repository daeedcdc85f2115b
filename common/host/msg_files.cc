/*
 * Builds a message base's file names from the message directory and a stem, and opens header files
 * in the mode their use calls for. Ordinary bases and the e-mail base differ only in where the
 * stem comes from.
 */
#include "common/host/msg_files.h"

#include "common/host/msg_header_rec.h"

namespace ks {

namespace {

MsgBaseFiles FilesOf(const HostConfigRec& config, std::string stem) {
  const std::string dir = config.Get(HostConfigRec::MessageDir);
  // Nothing is put between directory and stem, so MessageDir must end in its own separator:
  // "C:\MSGS\" and "GENERAL" give "C:\MSGS\GENERAL.HDR".
  return {stem, dir + stem + ".HDR", dir + stem + ".DAT"};
}

platform::OpenMode ModeOf(HeaderAccess access) {
  switch (access) {
    case HeaderAccess::kRead:
      return platform::OpenMode::kRead;
    case HeaderAccess::kUpdate:
      return platform::OpenMode::kReadWrite;
    case HeaderAccess::kPost:
      return platform::OpenMode::kOpenAlways;
  }
  return platform::OpenMode::kRead;
}

}  // namespace

MsgBaseFiles FilesOfBase(const HostConfigRec& config, const MsgBaseRec& base) {
  return FilesOf(config, base.Get(MsgBaseRec::FileStem));
}

MsgBaseFiles FilesOfEmail(const HostConfigRec& config) {
  return FilesOf(config, config.EmailStem());
}

int OpenHeaderFile(const platform::DriveMap& drives, const MsgBaseFiles& files, HeaderAccess access,
                   RecordFile* headers) {
  *headers = RecordFile(MsgHeaderRec::kSize);
  return headers->Open(drives, files.header_file, ModeOf(access));
}

}  // namespace ks
