#include "common/host/open_bases.h"

#include "common/util/failure.h"

namespace ks {
namespace {

// False once the open file is no longer the one its name leads to (the host
// rewrote the base meanwhile): posts into it would be lost.
bool StillNamed(const platform::File& file) {
  uint64_t links = 0;
  return file.LinkCount(&links) == 0 && links > 0;
}

int CloseBoth(OpenBaseFiles& files) {
  const int text_error = files.text.Close();
  const int header_error = files.headers.Close();
  return text_error != 0 ? text_error : header_error;
}

}  // namespace

OpenBaseFiles& OpenBases::Of(const MsgBaseFiles& files) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->names.header_file != files.header_file) continue;
    // The host rewrites a base's two files together; the headers tell.
    if (StillNamed(it->headers.file())) {
      open_.splice(open_.begin(), open_, it);
      return open_.front();
    }
    const int error = CloseBoth(*it);
    open_.erase(it);
    CheckDos(error);
    break;
  }
  if (open_.size() >= kMostOpen) {
    const int error = CloseBoth(open_.back());
    open_.pop_back();
    CheckDos(error);
  }
  open_.emplace_front();
  OpenBaseFiles& opened = open_.front();
  opened.names = files;
  int error = opened.text.Open(drives_, files.text_file, platform::OpenMode::kOpenAlways);
  if (error == 0) error = OpenHeaderFile(drives_, files, HeaderAccess::kPost, &opened.headers);
  if (error != 0) {
    CloseBoth(opened);
    open_.pop_front();
    RaiseFailure(error);
  }
  return opened;
}

void OpenBases::Close() {
  int error = 0;
  for (OpenBaseFiles& files : open_) {
    const int close_error = CloseBoth(files);
    if (error == 0) error = close_error;
  }
  open_.clear();
  CheckDos(error);
}

}  // namespace ks
